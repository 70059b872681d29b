/*
 * Lets the caller page through the item file one record at a time, and draws the box a record is
 * shown in. AskStartNumber settles a start number and hands over Door.ItemFile open, with the
 * count that bounds the browse; from then on BrowseItems must close the file on each way out. Each
 * step reads one record into Door.ItemBuffer and draws it. DrawRecordBox takes its record as an
 * argument and needs no open file.
 */
#include "door/browse_items.h"

#include <string>

#include "common/record_box.h"
#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"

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
  // `erase` must cover the notice: callers pass 28 for the 26 characters of the back notice and 38
  // for the 37 of the next notice.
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
    // The file is not held open while the caller types, so the count shown in the prompt may be
    // out of date by the time the answer comes.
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
    InputLine(&answer, RecordNumberDigits);
    if (answer.empty()) return 0;
    if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
      FileFailureNotice(err);
      return 0;
    }
    DoorCls();
    // The count of this moment bounds the browse.
    *count = DataFileCount(Door.ItemFile);
    // Checked against the fresh count: if the prompt said 5 and the file now holds 3, an answer of
    // 5 asks again. The loop's first step then closes the file opened just above.
    int start = TypedRecordNumber(answer);
    if (start >= 1 && start <= *count) return start;
  }
}

}  // namespace

// Each line is a bar, 74 columns and a bar. For record 7 the label takes 15 columns, " 7" takes 2
// and the filler 57. FieldShown keeps a field's width whatever its bytes, so the fixed field
// widths serve for the other fillers.
void DrawRecordBox(const ItemRecord& r, int recordNo, bool searchMatch) {
  const std::string bar(1, BoxVertical);
  const std::string side = HiRed + bar;
  const std::string rule(AdBoxInside, BoxHorizontal);
  std::string number = NumberText(recordNo);

  PrintLine(HiRed + std::string(1, BoxTopLeft) + rule + BoxTopRight);
  PrintLine(side + HiYellow + RecordNoLabel + HiCyan + number + HiRed +
            AdBoxFiller(RecordNoLabel, number.size()) + bar);
  PrintLine(side + HiYellow + EnteredByLabel + HiCyan + FieldShown(r.EnteredBy) + HiRed +
            AdBoxFiller(EnteredByLabel, NameWidth) + bar);
  PrintLine(side + HiYellow + DateEnteredLabel + HiCyan + FieldShown(r.DateEntered) + HiRed +
            AdBoxFiller(DateEnteredLabel, DateWidth) + bar);
  PrintLine(side + HiYellow + ItemNameLabel + HiCyan + FieldShown(r.ItemName) + HiRed +
            AdBoxFiller(ItemNameLabel, ItemNameWidth) + bar);
  // Both branches print exactly one line, which keeps the box at 11 lines in either form.
  if (searchMatch) {
    PrintLine(side + HiYellow + DescriptionLabel + HiRed + AdBoxFiller(DescriptionLabel) + bar);
  } else {
    PrintLine(side + AdBoxFiller("") + bar);
  }
  for (int n = 0; n < DescriptionLineCount; ++n) {
    const std::string label = DescriptionLineLabel(n + 1);
    PrintLine(side + HiYellow + label + HiCyan + FieldShown(r.Description[n]) + HiRed +
              AdBoxFiller(label, DescriptionWidth) + bar);
  }
  PrintLine(HiRed + std::string(1, BoxBottomLeft) + rule + BoxBottomRight);
}

void BrowseItems() {
  int count = 0;
  int current = AskStartNumber(&count);
  if (current == 0) return;
  // A start within the count, yet no whole record: half a record counts one.
  // The length is the one that count was taken from.
  if (Door.ItemFile.length < ItemRecordSize) {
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
    DrawRecordBox(Door.ItemBuffer, current, false);
    DoorPrint(HiCyan + std::string("[B]ack,  [N]ext,  [Q]uit: "));
    bool moved = false;
    // A refused step or an unknown key stays in this inner loop, so the record is neither read nor
    // drawn again; only a real move goes back to the read.
    while (!moved) {
      int k = AsciiUpper(DoorGetKey());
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
