#pragma once
// The SysOp program's menu: five entries on a light bar, Escape to end.

/// The highlighted menu row, 5-9 (owned by menu.cc): kept between showings.
struct SysopMenuState {
  int MenuRow = 5;
};
extern SysopMenuState SysopMenuBar;

/// Back to program start: row 5.
void ResetSysopMenu();
/// Shows the menu and runs its entries until Escape ends the program.
[[noreturn]] void SysopMenu();
