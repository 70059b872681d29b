#pragma once
// Browsing the items one by one, in the record box the search shows too.

/// The main menu's "Browse Items": from a chosen start number, back and next.
void BrowseItems();
/// The 11-line box of record `recordNo` (from 1) in Door.ItemBuffer; with
/// `searchMatch` the sixth line is the "  Description : " label of a search
/// match, else blank.
void DrawRecordBox(int recordNo, bool searchMatch);
