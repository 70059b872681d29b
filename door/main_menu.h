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
/// Waits for keys, moves the bar with "8" and "2", and returns the item chosen
/// (1..7) with Enter or its letter; MenuSelection and MenuRow follow it.
int ReadMenuChoice();
/// The text of item i (1..7), exactly 30 characters.
const std::string& MenuText(int i);
