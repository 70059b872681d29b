#pragma once
// The main menu: the lightbar hub every command returns to.

#include <string>

extern int MenuSelection;  ///< 1..7, the highlighted item (owned here)
extern int MenuRow;        ///< MenuSelection + 5

void ResetMainMenu();
/// Shows the menu and runs commands until Quit; never returns.
[[noreturn]] void MainMenu();
/// Draws the whole menu screen.
void DrawMainMenu();
/// The text of item i (1..7), exactly 30 characters.
const std::string& MenuText(int i);
