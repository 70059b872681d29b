#pragma once
// The commands of the main menu that work on the item file.

/// Post an item: the form, the review, the append.
void PostItem();
/// Browse items one by one from a chosen start number.
void BrowseItems();
/// The 11-line box of record `recordNo` (1-based) from ItemBuffer, with the
/// blank sixth line of the browse.
void DrawRecordBox(int recordNo);
/// The same box; with `searchMatch` the sixth line is the "  Description : "
/// label of a search match.
void DrawRecordBox(int recordNo, bool searchMatch);
/// Twenty items a page, in columns.
void FastBrowse();
/// Search by entrant, date, item name or description.
void SearchItems();
/// Draws the search-field menu and takes its keys; returns the chosen entry
/// 1..4 (a search kind), or 5 to leave for the main menu (Q, Escape, or Enter
/// on the last entry).
int SearchFieldMenu();
/// The search-field menu's selection (1..5) and its row (selection + 5), kept
/// for the whole visit (owned by search_items.cc).
extern int SearchSelection;
extern int SearchRow;
/// Selection back to entry 1 on row 6.
void ResetSearch();
/// Erase one of the caller's own items.
void EraseItem();
