#include "door/main_menu.h"

#include <array>

#include "common/numbers.h"
#include "door/door_state.h"
#include "door/item_board.h"
#include "door/messaging.h"
#include "door/screen_helpers.h"
#include "door/startup.h"
#include "doorio/doorio.h"

int MenuSelection = 1;
int MenuRow = 6;

namespace {

const std::array<std::string, 7> MenuTexts = {
    "   [ P ] - Post an Item       ", "   [ L ] - Leave a Message    ",
    "   [ B ] - Browse Items       ", "   [ E ] - Erase an Item      ",
    "   [ S ] - Search for Item    ", "   [ F ] - Fast Browse        ",
    "   [ Q ] - Quit back to BBS   ",
};

constexpr const char* MenuLetters = "PLBESFQ";

std::string Repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

void DrawItem(int i, const char* colors) {
  GotoXY(i + 5, 27);
  DoorAnsi(colors);
  DoorPrint(MenuText(i));
}

void RunCommand(int item) {
  switch (item) {
    case 1:
      PostItem();
      break;
    case 2:
      LeaveMessage();
      break;
    case 3:
      BrowseItems();
      break;
    case 4:
      EraseItem();
      break;
    case 5:
      SearchItems();
      break;
    case 6:
      FastBrowse();
      break;
    default:
      QuitToBbs();
  }
}

}  // namespace

void ResetMainMenu() {
  MenuSelection = 1;
  MenuRow = 6;
}

const std::string& MenuText(int i) {
  if (i < 1 || i > 7) i = 7;
  return MenuTexts[static_cast<size_t>(i - 1)];
}

void DrawMainMenu() {
  DoorCls();
  DoorBlankLines(2);
  std::string first = CallerFirstName();
  std::string bbs = BbsName();
  // Halves go to the even count; a line too long to centre gets no blanks.
  long blanks = RoundHalfEven(40.0 - static_cast<double>(30 + first.size() + bbs.size()) / 2.0);
  if (blanks < 0) blanks = 0;
  DoorPrint(std::string(HiYellow) + Repeat(static_cast<int>(blanks), ' ') + "Welcome, " + first +
            ", to " + bbs + "'s Trading Post." + DoorNewline());
  DoorBlankLines(1);
  const std::string bar(30, BoxHorizontal);
  DoorPrint(std::string(HiBlue) + Repeat(25, ' ') + "\xC9" + bar + "\xBB" + DoorNewline());
  for (int i = 0; i < 7; ++i) {
    DoorPrint(std::string(HiBlue) + Repeat(25, ' ') + "\xBA" + OnWhite + Repeat(30, ' ') + Normal +
              HiBlue + "\xBA" + DoorNewline());
  }
  DoorPrint(std::string(HiBlue) + Repeat(25, ' ') + "\xC8" + bar + "\xBC" + DoorNewline());
  DoorAnsi(Black);
  for (int i = 1; i <= 7; ++i) {
    GotoXY(5 + i, 27);
    DoorPrint(std::string(OnWhite) + MenuText(i));
  }
  GotoXY(MenuRow, 27);
  DoorAnsi(std::string(HiWhite) + OnBlue);
  DoorPrint(MenuText(MenuSelection));
  GotoXY(15, 1);
  DoorAnsi(HiGreen);
  CenterLine("Use your arrow keys, or press the letter of your choice.");
  GotoXY(16, 1);
  DoorAnsi(HiYellow);
  CenterLine("Make sure NumLock is ON to use your arrow keys!");
}

int ReadMenuChoice() {
  const std::string plain = std::string(Black) + OnWhite;
  const std::string lit = std::string(HiWhite) + OnBlue;
  while (true) {
    DoorAnsi(HiYellow);
    int key = DoorGetKey();
    if (key == '8' || key == '2') {
      DrawItem(MenuSelection, plain.c_str());
      // The bar wraps around at both ends.
      if (key == '8') {
        MenuSelection = MenuSelection == 1 ? 7 : MenuSelection - 1;
      } else {
        MenuSelection = MenuSelection == 7 ? 1 : MenuSelection + 1;
      }
      MenuRow = MenuSelection + 5;
      DrawItem(MenuSelection, lit.c_str());
      continue;
    }
    if (key == 13) return MenuSelection;
    key = UpperKey(key);
    for (int i = 0; i < 7; ++i) {
      if (key != 0 && key == MenuLetters[i]) {
        // A letter moves the highlight without redrawing it first.
        MenuSelection = i + 1;
        MenuRow = MenuSelection + 5;
        return MenuSelection;
      }
    }
  }
}

void MainMenu() {
  while (true) {
    CloseDataFiles();
    LineCounter = 1;
    DrawMainMenu();
    RunCommand(ReadMenuChoice());
  }
}
