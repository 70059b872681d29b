#include "sysop/menu.h"

#include <algorithm>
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
  const char* label;
  const char* name;
};

// Rows 5 to 9, in order.
constexpr MenuEntry MenuEntries[] = {
    {"[ A ] Listing of Ads", "Listing of Ads"}, {"[ B ] Erase an Ad", "Erase an Ad"},
    {"[ C ] Read Messages", "Read Messages"},   {"[ D ] Delete a Message", "Delete a message"},
    {"[ E ] Erase old Ads", "Erase old Ads"},
};

const MenuEntry& EntryOfRow(int row) { return MenuEntries[std::clamp(row, 5, 9) - 5]; }

void DrawMenuLabel(int row, bool lit) {
  if (lit) {
    SetColor(PcBlue, PcGrey);
  } else {
    SetColor(PcHiCyan, PcBlue);
  }
  WriteAt(row, 27, EntryOfRow(row).label);
}

void DrawMenu() {
  ClearScreen();
  SetColor(PcHiGreen, PcBlue);
  const std::string across(42, BoxHorizontal);
  WriteAt(1, 17, Box(BoxTopLeft) + across + Box(BoxTopRight));
  for (int row = 2; row <= 10; ++row)
    WriteAt(row, 17, Box(BoxVertical) + std::string(42, ' ') + Box(BoxVertical));
  WriteAt(11, 17, Box(BoxBottomLeft) + across + Box(BoxBottomRight));
  SetColor(PcHiYellow, PcBlue);
  WriteAt(3, 21, "Make your selection, or [ESC] to quit");
  for (int row = 5; row <= 9; ++row) DrawMenuLabel(row, false);
  DrawMenuLabel(SysopMenuBar.MenuRow, true);
}

void MoveBar(int row) {
  DrawMenuLabel(SysopMenuBar.MenuRow, false);
  SysopMenuBar.MenuRow = row;
  DrawMenuLabel(SysopMenuBar.MenuRow, true);
}

void RunEntry(int row) {
  SetColor(PcHiYellow, PcBlack);
  WriteAt(14, 1, "You have selected: ");
  SetColor(PcHiBlue, PcBlack);
  WriteLine(EntryOfRow(row).name);
  if (TerminalIsOpen()) TerminalShow();
  ClockPause(1);
  switch (row) {
    case 5:
      ListAds();
      break;
    case 6:
      EraseAd();
      break;
    case 7:
      ReadMessages();
      break;
    case 8:
      DeleteMessage();
      break;
    default:
      PurgeMenu();
      break;
  }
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

void SysopMenu() {
  for (;;) {
    DrawMenu();
    for (;;) {
      int key = WaitKey();
      if (key == EscapeChar) EndFromMenu();
      if (key == EnterChar) break;
      // Lower case only: "A" to "E" are not menu keys.
      if (key >= 'a' && key <= 'e') MoveBar(key - 92);
      if (key == KeyUp) MoveBar(SysopMenuBar.MenuRow == 5 ? 9 : SysopMenuBar.MenuRow - 1);
      if (key == KeyDown) MoveBar(SysopMenuBar.MenuRow == 9 ? 5 : SysopMenuBar.MenuRow + 1);
    }
    RunEntry(SysopMenuBar.MenuRow);
  }
}
