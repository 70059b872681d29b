#pragma once
// The SysOp's work on the item file: listing every ad, erasing one by number.

#include "common/records.h"

/// Writes the 13-line box of ad `recordNo` from the cursor, ending with the
/// continue prompt.
void WriteAdBox(const ItemRecord& ad, int recordNo);
/// Shows every ad in its box, one after another.
void ListAds();
/// Asks for a record number and, after "Y" or "y", removes that ad: the one
/// that had the number when the prompt was shown, or none and the SysOp is
/// asked again.
void EraseAd();
