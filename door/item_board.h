#pragma once
// The commands of the main menu that work on the item file.

/// Post an item: the form, the review, the append.
void PostItem();
/// Browse items one by one from a chosen start number.
void BrowseItems();
/// The 11-line box of record `recordNo` (1-based) from ItemBuffer.
void DrawRecordBox(int recordNo);
/// Twenty items a page, in columns.
void FastBrowse();
/// Search by entrant, date, item name or description.
void SearchItems();
/// The search-field menu; returns the chosen entry 1..5.
int SearchFieldMenu();
/// The search-field menu's selection and row, kept for the whole visit.
extern int SearchSelection;
extern int SearchRow;
void ResetSearch();
/// Erase one of the caller's own items.
void EraseItem();
