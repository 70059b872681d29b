#pragma once
// The fast browse: every item on one line, twenty to a page.

/// The main menu's "Fast Browse".
void FastBrowse();
