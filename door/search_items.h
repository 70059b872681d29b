#pragma once
// Searching the items by entrant, entry date, item name or description.

/// The search-field menu's selection (1..5) and its row (selection + 5), kept
/// for the whole visit (owned by search_items.cc).
struct SearchMenuState {
  int SearchSelection = 1;
  int SearchRow = 6;
};
extern SearchMenuState SearchMenu;

/// Selection back to entry 1 on row 6.
void ResetSearch();
/// The main menu's "Search for Item": field menu, search, field menu again.
void SearchItems();
/// Draws the search-field menu and takes its keys; returns the chosen entry
/// 1..4 (a search kind), or 5 to leave for the main menu (Q, Escape, or Enter
/// on the last entry).
int SearchFieldMenu();
