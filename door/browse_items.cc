#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/item_board.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/clock.h"
#include "platform/dos.h"

namespace {

// Code page 437 box characters.
constexpr char Horizontal = '\xCD';   // ═
constexpr char Vertical = '\xBA';     // ║
constexpr char TopLeft = '\xC9';      // ╔
constexpr char TopRight = '\xBB';     // ╗
constexpr char BottomLeft = '\xC8';   // ╚
constexpr char BottomRight = '\xBC';  // ╝

void PrintLine(const std::string& text) { DoorPrint(text + DoorNewline()); }

int UpperKey(int k) { return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k; }

void NoItemsScreen() {
  DoorCls();
  GotoXY(10, 1);
  DoorAnsi(HiYellow);
  CenterLine("There are no records; -- Try entering one!");
  GotoXY(20, 1);
  PressEnterToContinue();
}

// A refused step: the notice on row 15 for two seconds, then erased.
void StepRefused(const std::string& text, int erase) {
  GotoXY(15, 1);
  DoorAnsi(HiYellow);
  // Centred: 40 - length / 2 blanks, halves to even.
  DoorPrint(std::string(RoundHalfEven(40 - text.size() / 2.0), ' ') + text);
  ClockPause(2);
  DoorBackspace(erase);
}

// The start number typed by the caller, or 0 when it names no record of
// `count`. Wild values are refused before rounding so that no record number
// leaves the 16-bit range.
int StartNumber(const std::string& answer, int count) {
  double v = ReadNumber(answer);
  if (!(v > -32768.0 && v < 32768.0)) return 0;
  long n = RoundHalfEven(v);
  return (n >= 1 && n <= count) ? static_cast<int>(n) : 0;
}

}  // namespace

void DrawRecordBox(int recordNo) { DrawRecordBox(recordNo, false); }

void DrawRecordBox(int recordNo, bool searchMatch) {
  const ItemRecord& r = ItemBuffer;
  const std::string bar(1, Vertical);
  const std::string side = HiRed + bar;
  std::string number = NumberText(recordNo);
  // The filler keeps the closing bar in column 76 for numbers of any length.
  int filler = 74 - 15 - static_cast<int>(number.size());
  if (filler < 0) filler = 0;

  PrintLine(HiRed + std::string(1, TopLeft) + std::string(74, Horizontal) + TopRight);
  PrintLine(side + HiYellow + "  Record No.  :" + HiCyan + number + HiRed +
            std::string(filler, ' ') + bar);
  PrintLine(side + HiYellow + "  Entered by  : " + HiCyan + FieldText(r.EnteredBy) + HiRed +
            std::string(23, ' ') + bar);
  PrintLine(side + HiYellow + "  Date entered: " + HiCyan + FieldText(r.DateEntered) + HiRed +
            std::string(48, ' ') + bar);
  PrintLine(side + HiYellow + "  Name of Item: " + HiCyan + FieldText(r.ItemName) + HiRed + bar);
  if (searchMatch) {
    PrintLine(side + HiYellow + "  Description : " + HiRed + std::string(58, ' ') + bar);
  } else {
    PrintLine(side + std::string(74, ' ') + bar);
  }
  for (int n = 0; n < 4; ++n) {
    PrintLine(side + HiYellow + " " + NumberText(n + 1) + ": " + HiCyan +
              FieldText(r.Description[n]) + HiRed + "   " + bar);
  }
  PrintLine(HiRed + std::string(1, BottomLeft) + std::string(74, Horizontal) + BottomRight);
}

void BrowseItems() {
  std::string err;
  int count = 0;
  int current = 0;
  while (current == 0) {
    CloseDataFiles();
    if (!DataFileOpen(&ItemFile, ItemFileName, ItemRecordSize, &err)) {
      FileFailureNotice(err);
      return;
    }
    count = DataFileCount(ItemFile);
    DataFileClose(&ItemFile);
    if (count < 1) {
      NoItemsScreen();
      return;
    }
    DoorCls();
    DoorBlankLines(3);
    DoorPrint(HiYellow + std::string("Enter the number to start at (Max =") + NumberText(count) +
              "): ");
    std::string answer;
    InputLine(&answer, 3);
    if (answer.empty()) return;
    if (!DataFileOpen(&ItemFile, ItemFileName, ItemRecordSize, &err)) {
      FileFailureNotice(err);
      return;
    }
    DoorCls();
    // The count of this moment bounds the browse.
    count = DataFileCount(ItemFile);
    current = StartNumber(answer, count);
  }
  if (DosLength(ItemFile.fd) < ItemRecordSize) {
    DataFileClose(&ItemFile);
    NoItemsScreen();
    return;
  }

  for (;;) {
    DoorCls();
    if (!DataFileRead(ItemFile, current, &ItemBuffer, &err)) {
      DataFileClose(&ItemFile);
      FileFailureNotice(err);
      return;
    }
    DrawRecordBox(current, false);
    DoorPrint(HiCyan + std::string("[B]ack,  [N]ext,  [Q]uit: "));
    bool moved = false;
    while (!moved) {
      int k = UpperKey(DoorGetKey());
      if (k == 'B') {
        if (current > 1) {
          --current;
          moved = true;
        } else {
          StepRefused("You can't go back anymore!", 28);
        }
      } else if (k == 'N') {
        if (current < count) {
          ++current;
          moved = true;
        } else {
          StepRefused("There are no more records to display!", 38);
        }
      } else if (k == 'Q') {
        DataFileClose(&ItemFile);
        return;
      }
    }
  }
}
