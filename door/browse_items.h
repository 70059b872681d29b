#pragma once
// Browsing the items one by one, in the record box the search shows too.

#include "common/records.h"

/// The main menu's "Browse Items": from a chosen start number, back and next.
void BrowseItems();
/// The 11-line box of `r`, record `recordNo` (from 1); with `searchMatch` the
/// sixth line is the "  Description : " label of a search match, else blank.
void DrawRecordBox(const ItemRecord& r, int recordNo, bool searchMatch);
