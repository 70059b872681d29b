/*
 * Draws the menu box, moves a light bar over its entries and runs the chosen one. MenuEntries ties
 * each letter, label and function together, and its index serves as both the screen row offset and
 * the value in SysopMenuBar. SysopMenu waits for keys, SysopMenuMove works out the new entry
 * without drawing, and MoveBar repaints and stores it. An entry's function returns to the loop,
 * which draws the menu afresh; Escape leaves through EndFromMenu.
 */
#include "sysop/menu.h"

#include <iterator>
#include <string>

#include "common/records.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "sysop/ads.h"
#include "sysop/console.h"
#include "sysop/messages.h"
#include "sysop/purge.h"

SysopMenuState SysopMenuBar;

namespace {

struct MenuEntry {
  char key;           ///< the letter that moves the bar to it
  const char* label;  ///< as the menu shows it
  const char* name;   ///< as "You have selected: " names it
  void (*run)();
};

// From the top, one row each.
constexpr MenuEntry MenuEntries[] = {
    {'a', "[ A ] Listing of Ads", "Listing of Ads", ListAds},
    {'b', "[ B ] Erase an Ad", "Erase an Ad", EraseAd},
    {'c', "[ C ] Read Messages", "Read Messages", ReadMessages},
    {'d', "[ D ] Delete a Message", "Delete a message", DeleteMessage},
    {'e', "[ E ] Erase old Ads", "Erase old Ads", PurgeMenu},
};
// Taken from the table, so drawing and wrapping follow an added entry, but the box does not. Five
// entries fill rows 5 to 9; a sixth would take row 10, and a seventh would overwrite the bottom
// border on row 11.
constexpr int EntryCount = static_cast<int>(std::size(MenuEntries));
constexpr int FirstRow = 5;

void DrawMenuLabel(int entry, bool lit) {
  if (lit) {
    SetColor(PcBlue, PcGrey);
  } else {
    SetColor(PcHiCyan, PcBlue);
  }
  const MenuEntry& shown = MenuEntries[entry];
  WriteAt(FirstRow + entry, 27, shown.label);
}

void DrawMenu() {
  ClearScreen();
  SetColor(PcHiGreen, PcBlue);
  // 42 line characters and two corners make 44, so the box spans columns 17 to 60.
  const std::string across(42, BoxHorizontal);
  WriteAt(1, 17, Box(BoxTopLeft) + across + Box(BoxTopRight));
  for (int row = 2; row <= 10; ++row)
    WriteAt(row, 17, Box(BoxVertical) + std::string(42, ' ') + Box(BoxVertical));
  WriteAt(11, 17, Box(BoxBottomLeft) + across + Box(BoxBottomRight));
  SetColor(PcHiYellow, PcBlue);
  WriteAt(3, 21, "Make your selection, or [ESC] to quit");
  for (int entry = 0; entry < EntryCount; ++entry) DrawMenuLabel(entry, false);
  // Drawn last, over the unlit label the loop has just written for the same entry.
  DrawMenuLabel(SysopMenuBar.Selected, true);
}

// The old label must be unlit before Selected changes, as Selected is the only record of where the
// bar stands.
void MoveBar(int entry) {
  DrawMenuLabel(SysopMenuBar.Selected, false);
  SysopMenuBar.Selected = entry;
  DrawMenuLabel(SysopMenuBar.Selected, true);
}

void RunEntry(const MenuEntry& entry) {
  SetColor(PcHiYellow, PcBlack);
  WriteAt(14, 1, "You have selected: ");
  SetColor(PcHiBlue, PcBlack);
  WriteLine(entry.name);
  if (TerminalIsOpen()) TerminalShow();
  ClockPause(1);
  entry.run();
}

[[noreturn]] void EndFromMenu() {
  SetColor(PcHiWhite, PcBlack);
  ClearScreen();
  std::string err;
  // A missing or undeletable scratch file is no reason to complain.
  DosDelete(DataFilePath(ScratchFileName), &err);
  SysopEnd(ExitOrderly);
}

}  // namespace

void ResetSysopMenu() { SysopMenuBar = SysopMenuState{}; }

// Reads and changes no menu state. With five entries, Down on 4 gives 0 and Up on 0 gives 4; 'c'
// matches the table's third entry and gives 2.
int SysopMenuMove(int selected, int key) {
  if (key == KeyUp) return selected == 0 ? EntryCount - 1 : selected - 1;
  if (key == KeyDown) return selected == EntryCount - 1 ? 0 : selected + 1;
  for (int entry = 0; entry < EntryCount; ++entry) {
    const MenuEntry& e = MenuEntries[entry];
    if (key == e.key) return entry;
  }
  return selected;
}

void SysopMenu() {
  for (;;) {
    DrawMenu();
    for (;;) {
      int key = WaitKey();
      if (key == EscapeChar) EndFromMenu();
      if (key == EnterChar) break;
      int entry = SysopMenuMove(SysopMenuBar.Selected, key);
      // A key that leaves the bar in place repaints nothing.
      if (entry != SysopMenuBar.Selected) MoveBar(entry);
    }
    RunEntry(MenuEntries[SysopMenuBar.Selected]);
  }
}
