#include "door/browse_items.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/dos.h"

namespace {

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
  DoorPrint(
      std::string(static_cast<size_t>(CenteringBlanks(static_cast<double>(text.size()))), ' ') +
      text);
  DoorPause(2);
  DoorBackspace(erase);
}

// The start sequence, asked again until the answer names a record of the
// count of that moment. Returns the start number with the item file open and
// `count` set, or 0 when the browse ends here.
int AskStartNumber(int* count) {
  std::string err;
  for (;;) {
    CloseDataFiles();
    if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
      FileFailureNotice(err);
      return 0;
    }
    *count = DataFileCount(Door.ItemFile);
    DataFileClose(&Door.ItemFile);
    if (*count < 1) {
      NoItemsScreen();
      return 0;
    }
    DoorCls();
    DoorBlankLines(3);
    DoorPrint(HiYellow + std::string("Enter the number to start at (Max =") + NumberText(*count) +
              "): ");
    std::string answer;
    InputLine(&answer, 3);
    if (answer.empty()) return 0;
    if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
      FileFailureNotice(err);
      return 0;
    }
    DoorCls();
    // The count of this moment bounds the browse.
    *count = DataFileCount(Door.ItemFile);
    int start = TypedRecordNumber(answer);
    if (start >= 1 && start <= *count) return start;
  }
}

}  // namespace

void DrawRecordBox(int recordNo, bool searchMatch) {
  const ItemRecord& r = Door.ItemBuffer;
  const std::string bar(1, BoxVertical);
  const std::string side = HiRed + bar;
  const std::string rule(74, BoxHorizontal);
  std::string number = NumberText(recordNo);
  // The filler keeps the closing bar in column 76 for numbers of any length.
  int filler = 74 - 15 - static_cast<int>(number.size());
  if (filler < 0) filler = 0;

  PrintLine(HiRed + std::string(1, BoxTopLeft) + rule + BoxTopRight);
  PrintLine(side + HiYellow + "  Record No.  :" + HiCyan + number + HiRed +
            std::string(filler, ' ') + bar);
  PrintLine(side + HiYellow + "  Entered by  : " + HiCyan + FieldShown(r.EnteredBy) + HiRed +
            std::string(23, ' ') + bar);
  PrintLine(side + HiYellow + "  Date entered: " + HiCyan + FieldShown(r.DateEntered) + HiRed +
            std::string(48, ' ') + bar);
  PrintLine(side + HiYellow + "  Name of Item: " + HiCyan + FieldShown(r.ItemName) + HiRed + bar);
  if (searchMatch) {
    PrintLine(side + HiYellow + "  Description : " + HiRed + std::string(58, ' ') + bar);
  } else {
    PrintLine(side + std::string(74, ' ') + bar);
  }
  for (int n = 0; n < 4; ++n) {
    PrintLine(side + HiYellow + " " + NumberText(n + 1) + ": " + HiCyan +
              FieldShown(r.Description[n]) + HiRed + "   " + bar);
  }
  PrintLine(HiRed + std::string(1, BoxBottomLeft) + rule + BoxBottomRight);
}

void BrowseItems() {
  int count = 0;
  int current = AskStartNumber(&count);
  if (current == 0) return;
  if (DosLength(Door.ItemFile.fd) < ItemRecordSize) {
    DataFileClose(&Door.ItemFile);
    NoItemsScreen();
    return;
  }

  std::string err;
  for (;;) {
    DoorCls();
    if (!DataFileRead(Door.ItemFile, current, &Door.ItemBuffer, &err)) {
      DataFileClose(&Door.ItemFile);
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
        DataFileClose(&Door.ItemFile);
        return;
      }
    }
  }
}
