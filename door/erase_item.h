#pragma once
// Erasing one of the caller's own items.

/// The main menu's "Erase an Item".
void EraseItem();
