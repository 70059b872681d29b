#pragma once
// Posting an item: the form, the review, the append.

/// The main menu's "Post an Item".
void PostItem();
