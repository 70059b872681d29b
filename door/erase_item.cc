#include "door/erase_item.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"

namespace {

bool OwnedByCaller(const ItemRecord& r) { return SameName(FieldText(r.EnteredBy), CallerName()); }

void Header() {
  DoorCls();
  GotoXY(1, 1);
  PrintLine(HiRed + std::string(21, ' ') + "Enter the Record No. to Erase : ");
  PrintLine(HiWhite + std::string(21, ' ') + std::string(34, RuleLine));
}

// Right-aligned in two columns after one blank.
std::string ListNumber(int i) {
  std::string digits = std::to_string(i);
  return (i < 10 ? "  " : " ") + digits + ". ";
}

// Lists the caller's items page by page; false when none was listed or the
// file failed (`failed` then set).
bool ListOwnItems(bool* failed) {
  std::string err;
  Header();
  if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    *failed = true;
    FileFailureNotice(err);
    return false;
  }
  int count = DataFileCount(Door.ItemFile);
  bool listed = false;
  for (int i = 1; i <= count; ++i) {
    if (!DataFileRead(Door.ItemFile, i, &Door.ItemBuffer, &err)) {
      DataFileClose(&Door.ItemFile);
      *failed = true;
      FileFailureNotice(err);
      return false;
    }
    // Pages break by record number, whatever was listed on them.
    if (i % 19 == 0) {
      DoorBlankLines(1);
      DoorPrint("Press any key to view the next page;");
      DoorGetKey();
      Header();
    }
    if (OwnedByCaller(Door.ItemBuffer)) {
      PrintLine(Cyan + ListNumber(i) + HiCyan + FieldShown(Door.ItemBuffer.ItemName) + " " +
                HiYellow + FieldShown(Door.ItemBuffer.DateEntered));
      listed = true;
    }
  }
  DataFileClose(&Door.ItemFile);
  return listed;
}

void NotYours() {
  DoorCls();
  DoorBlankLines(10);
  DoorAnsi(HiRed);
  CenterLine("You can only delete an ad YOU placed!");
  DoorBlankLines(3);
  PressEnterToContinue();
}

}  // namespace

void EraseItem() {
  std::string err;
  if (!FileHasData(DataFilePath(ItemFileName))) {
    DoorCls();
    GotoXY(10, 13);
    DoorPrint(HiCyan + std::string("Sorry, there are no records to delete!  Try adding one!"));
    GotoXY(20, 1);
    PressEnterToContinue();
    return;
  }

  bool failed = false;
  if (!ListOwnItems(&failed)) {
    if (failed) return;
    GotoXY(12, 1);
    DoorAnsi(HiRed);
    CenterLine("Sorry, you haven't posted any records!");
    GotoXY(20, 1);
    PressEnterToContinue();
    return;
  }

  GotoXY(1, 54);
  std::string answer;
  InputLine(&answer, RecordNumberDigits);
  if (answer.empty()) return;
  int n = TypedRecordNumber(answer);

  if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    FileFailureNotice(err);
    return;
  }
  ItemRecord chosen;
  bool mine = n >= 1 && n <= DataFileCount(Door.ItemFile) &&
              DataFileRead(Door.ItemFile, n, &chosen, &err) && OwnedByCaller(chosen);
  DataFileClose(&Door.ItemFile);
  if (!mine) {
    NotYours();
    return;
  }

  DoorCls();
  // Centred: 14 blanks for an answer of one to three characters.
  const std::string question = "Are you SURE you wish to Erase Record No. " + answer + " (y/N)? ";
  DoorPrint(
      HiYellow +
      std::string(static_cast<size_t>(CenteringBlanks(static_cast<double>(question.size()))), ' ') +
      question);
  std::string reply;
  InputLine(&reply, 1);
  // Only Y erases; Enter takes the capitalised No.
  if (reply != "Y" && reply != "y") return;

  // Another node may have erased or posted meanwhile: the record at that
  // position must still be the one the caller confirmed.
  bool changed = false;
  if (RemoveRecordIfUnchanged(ItemFileName, ItemRecordSize, n, &chosen, &changed, &err)) return;
  FileFailureNotice(
      changed ? std::string(ItemFileName) + ": the item changed meanwhile; nothing erased" : err);
}
