#pragma once
// The commands of the main menu that work on the item file.

#include <string>

/// Code page 437 characters of the boxes, frames and rules.
constexpr char BoxHorizontal = '\xCD';   ///< ═
constexpr char BoxVertical = '\xBA';     ///< ║
constexpr char BoxTopLeft = '\xC9';      ///< ╔
constexpr char BoxTopRight = '\xBB';     ///< ╗
constexpr char BoxBottomLeft = '\xC8';   ///< ╚
constexpr char BoxBottomRight = '\xBC';  ///< ╝
constexpr char RuleLine = '\xC4';        ///< ─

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
/// The text with a-z in upper case; other bytes as they are.
std::string UpperText(std::string text);
/// A key code with a-z in upper case.
int UpperKey(int k);
/// A typed record number, rounded halves to even; 0 when the text reads as a
/// value no record number can hold, so that none leaves the 16-bit range.
int TypedRecordNumber(const std::string& answer);
