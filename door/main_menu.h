#pragma once
// The main menu: the lightbar hub every command returns to.

#include <string>

/// The highlighted item (owned by main_menu.cc): kept for the whole visit.
struct MainMenuState {
  int MenuSelection = 1;  ///< 1..7
  int MenuRow = 6;        ///< MenuSelection + 5
};
extern MainMenuState Menu;

/// The bar back on the first item.
void ResetMainMenu();
/// Shows the menu and runs commands until Quit; never returns.
[[noreturn]] void MainMenu();
/// Draws the whole menu screen.
void DrawMainMenu();
/// Waits for keys, moves the bar with "8" and "2", and returns the item chosen
/// (1..7) with Enter or its letter; Menu follows it.
int ReadMenuChoice();
/// The text of item i (1..7), exactly 30 characters.
const std::string& MenuText(int i);
