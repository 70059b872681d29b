/*
 * Takes one item from the caller to the item file: a form collects the name and description, a
 * review shows them back, and a confirmed entry is appended as a new record. The texts travel as
 * plain strings until the save step copies them into the shared Door.ItemBuffer. Leaving early
 * therefore touches neither that buffer nor the file.
 */
#include "door/post_item.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/clock.h"

namespace {

// An empty name is the abort signal: the form returns before asking for a description, and
// PostItem tests the same string. An empty description line is accepted and does not end the loop,
// so the caller is asked for each line in turn.
void EntryForm(std::string* name, std::string lines[DescriptionLineCount]) {
  DoorCls();
  DoorAnsi(HiYellow);
  PrintLine("Please enter the following information completely and accurately.");
  PrintLine("(The number in brackets indicates the maximum size allowed for entry.");
  PrintLine("To abort, press ENTER before typing anything.");
  DoorBlankLines(1);
  DoorPrint(std::string(HiCyan) + "Name of Item [" + Cyan + std::to_string(ItemNameWidth) + HiCyan +
            "]: ");
  name->clear();
  InputLine(name, ItemNameWidth);
  if (name->empty()) return;
  DoorBlankLines(1);
  DoorAnsi(HiGreen);
  PrintLine(std::string("You now have ") + HiWhite + std::to_string(DescriptionLineCount) +
            HiGreen + " lines to enter a complete description of the item you are");
  PrintLine("looking for, or the item you wish to sell or trade.  If you are selling,");
  PrintLine("please leave the price you are asking and where or how you can be ");
  PrintLine(std::string("reached.  You can enter up to ") + HiWhite +
            std::to_string(DescriptionWidth) + HiGreen + " characters per line.");
  DoorBlankLines(1);
  for (int n = 1; n <= DescriptionLineCount; ++n) {
    DoorPrint(HiWhite + NumberText(n) + ": ");
    lines[n - 1].clear();
    InputLine(&lines[n - 1], DescriptionWidth);
  }
}

// True when the caller wants the item saved.
bool Review(const std::string& name, const std::string lines[DescriptionLineCount]) {
  DoorCls();
  PrintLine(std::string(HiYellow) + "  Entered by  : " + HiCyan + CallerName());
  // For display only. Save asks the clock again, so a review left open past midnight can show one
  // day and store the next.
  PrintLine(std::string(HiYellow) + "  Date entered: " + HiCyan + ClockDate());
  PrintLine(std::string(HiYellow) + "  Name of Item: " + HiCyan + name);
  PrintLine(std::string(HiYellow) + "  Description : ");
  DoorBlankLines(1);
  for (int n = 1; n <= DescriptionLineCount; ++n) {
    PrintLine(std::string(HiWhite) + " " + NumberText(n) + ": " + HiCyan + lines[n - 1]);
  }
  DoorBlankLines(2);
  DoorPrint(std::string(HiYellow) + "Is this what you want saved (Y/n)? ");
  for (;;) {
    // Any other key is dropped without a new prompt, and the loop waits for the next one.
    int k = DoorGetKey();
    // Enter takes the capitalised answer.
    if (k == DoorKeyEnter || k == 'Y' || k == 'y') return true;
    if (k == 'N' || k == 'n') return false;
  }
}

// Once the file is open, every way out has to close it, the refusal of a full file included.
void Save(const std::string& name, const std::string lines[DescriptionLineCount]) {
  std::string err;
  if (!DataFileOpen(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    FileFailureNotice(err);
    return;
  }
  // Posting stops at the largest record number the item file can hold.
  if (DataFileCount(Door.ItemFile) >= MaxRecordCount) {
    DataFileClose(&Door.ItemFile);
    FileFailureNotice(std::string(ItemFileName) + ": the item file is full");
    return;
  }
  // The name and the date are those of the moment of saving.
  SetField(Door.ItemBuffer.EnteredBy, CallerName());
  SetField(Door.ItemBuffer.DateEntered, ClockDate());
  SetField(Door.ItemBuffer.ItemName, name);
  // Empty lines are set too, because the buffer is shared and may still hold the description of a
  // record read by a search.
  for (int n = 0; n < DescriptionLineCount; ++n) SetField(Door.ItemBuffer.Description[n], lines[n]);
  int recordNo = 0;
  bool ok = DataFileAppend(&Door.ItemFile, &Door.ItemBuffer, &recordNo, &err);
  // Closed before the result is looked at, so success and failure share one close.
  DataFileClose(&Door.ItemFile);
  if (!ok) FileFailureNotice(err);
}

}  // namespace

// The file is first opened in Save, so an abort at the name or an N at the review leaves the disk
// as it was.
void PostItem() {
  std::string name;
  std::string lines[DescriptionLineCount];
  EntryForm(&name, lines);
  if (name.empty()) return;
  if (!Review(name, lines)) return;
  Save(name, lines);
}
