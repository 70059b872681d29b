#pragma once
// The SysOp program's menu: five entries on a light bar, Escape to end.

/// The highlighted entry, 0 (the top) to 4 (owned by menu.cc): kept between
/// showings.
struct SysopMenuState {
  int Selected = 0;
};
extern SysopMenuState SysopMenuBar;

/// Back to program start: the top entry.
void ResetSysopMenu();
/// The entry the bar is on after `key` with it on entry `selected`: an
/// entry's letter, in lower case only, moves it there; Up and Down move it
/// one, round at the ends; any other key leaves it.
int SysopMenuMove(int selected, int key);
/// Shows the menu and runs its entries until Escape ends the program.
[[noreturn]] void SysopMenu();
