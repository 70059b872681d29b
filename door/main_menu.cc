/*
 * Draws the menu as a box of seven items with one highlighted, turns keys into an item number and
 * runs the matching command, over and over. The highlight lives in Menu, which outlasts each
 * command, so the redrawn menu lights the item chosen last. Drawing takes the bar's row from one
 * field and its text from the other, so both have to change together.
 */
#include "door/main_menu.h"

#include <array>

#include "common/records.h"
#include "door/browse_items.h"
#include "door/closing.h"
#include "door/door_state.h"
#include "door/erase_item.h"
#include "door/fast_browse.h"
#include "door/leave_message.h"
#include "door/post_item.h"
#include "door/screen_helpers.h"
#include "door/search_items.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"

MainMenuState Menu;

namespace {

// The order is shared with MenuLetters and the cases of RunCommand, so a new or moved item needs
// all three changed. Each text fills the 30 columns inside the box; a shorter one would leave part
// of an old bar visible.
const std::array<std::string, 7> MenuTexts = {
    "   [ P ] - Post an Item       ", "   [ L ] - Leave a Message    ",
    "   [ B ] - Browse Items       ", "   [ E ] - Erase an Item      ",
    "   [ S ] - Search for Item    ", "   [ F ] - Fast Browse        ",
    "   [ Q ] - Quit back to BBS   ",
};

// The letter at index i picks item i + 1: B is at index 2, so it gives 3, which RunCommand sends
// to BrowseItems.
constexpr const char* MenuLetters = "PLBESFQ";

std::string Repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// Item 1 is on row 6 and item 7 on row 12. Column 27 is the first inside the box, after 25 blanks
// and the edge.
void DrawItem(int i, const char* colors) {
  GotoXY(i + 5, 27);
  DoorAnsi(colors);
  DoorPrint(MenuText(i));
}

// MainMenu's loop has no exit of its own, so a visit can end only inside one of these calls.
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

void ResetMainMenu() { Menu = MainMenuState{}; }

const std::string& MenuText(int i) {
  // A number out of range gets the Quit text, which keeps the index inside the array.
  if (i < 1 || i > 7) i = 7;
  return MenuTexts[static_cast<size_t>(i - 1)];
}

// The rows follow from the line ends sent: two blank lines, the welcome on row 3, the box top on
// 5, the items on 6 to 12 and the bottom on 13. Another line above the box would put the fixed
// cursor positions below out of step.
void DrawMainMenu() {
  DoorCls();
  DoorBlankLines(2);
  std::string first = CallerGreetingName();
  std::string bbs = BbsName();
  // The visible text is 30 characters and the two names.
  int blanks = CenteringBlanks(static_cast<double>(30 + first.size() + bbs.size()));
  DoorPrint(std::string(HiYellow) + Repeat(blanks, ' ') + "Welcome, " + first + ", to " + bbs +
            "'s Trading Post." + DoorNewline());
  DoorBlankLines(1);
  const std::string bar(30, BoxHorizontal);
  DoorPrint(HiBlue + Repeat(25, ' ') + BoxTopLeft + bar + BoxTopRight + DoorNewline());
  // This lays down the empty white rows and both edges; the texts are written over them
  // afterwards.
  for (int i = 0; i < 7; ++i) {
    DoorPrint(HiBlue + Repeat(25, ' ') + BoxVertical + OnWhite + Repeat(30, ' ') + Normal + HiBlue +
              BoxVertical + DoorNewline());
  }
  DoorPrint(HiBlue + Repeat(25, ' ') + BoxBottomLeft + bar + BoxBottomRight + DoorNewline());
  // Set once for all seven items: OnWhite changes only the background, so the black foreground
  // stays.
  DoorAnsi(Black);
  for (int i = 1; i <= 7; ++i) {
    GotoXY(5 + i, 27);
    DoorPrint(std::string(OnWhite) + MenuText(i));
  }
  // The bar comes after the plain items, because it overwrites one of them.
  GotoXY(Menu.MenuRow, 27);
  DoorAnsi(std::string(HiWhite) + OnBlue);
  DoorPrint(MenuText(Menu.MenuSelection));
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
    if (key == DoorKeyUp || key == DoorKeyDown) {
      // The old item has to be redrawn before the selection changes, or it would stay lit beside
      // the new one.
      DrawItem(Menu.MenuSelection, plain.c_str());
      // The bar wraps around at both ends.
      if (key == DoorKeyUp) {
        Menu.MenuSelection = Menu.MenuSelection == 1 ? 7 : Menu.MenuSelection - 1;
      } else {
        Menu.MenuSelection = Menu.MenuSelection == 7 ? 1 : Menu.MenuSelection + 1;
      }
      // From item 1, up gives item 7 and row 12.
      Menu.MenuRow = Menu.MenuSelection + 5;
      DrawItem(Menu.MenuSelection, lit.c_str());
      continue;
    }
    if (key == DoorKeyEnter) return Menu.MenuSelection;
    key = AsciiUpper(key);
    for (int i = 0; i < 7; ++i) {
      if (key != 0 && key == MenuLetters[i]) {
        // A letter moves the highlight without redrawing it first.
        Menu.MenuSelection = i + 1;
        Menu.MenuRow = Menu.MenuSelection + 5;
        return Menu.MenuSelection;
      }
    }
  }
}

void MainMenu() {
  while (true) {
    // Whatever a command left open is closed before the menu waits for the next key.
    CloseDataFiles();
    Editor.LineCounter = 1;
    DrawMainMenu();
    RunCommand(ReadMenuChoice());
  }
}
