/*
 * Lists the item file from record 1 up, reading each record into the shared Door.ItemBuffer and
 * printing it at once in three columns placed by cursor position. Headings fills rows 2 and 3
 * again after each clearing of the screen, which leaves row 1 for the page prompt and rows 4 to 23
 * for items.
 */
#include "door/fast_browse.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"

namespace {

void Headings() {
  DoorAnsi(HiYellow);
  GotoXY(2, 1);
  DoorPrint("##.");
  GotoXY(2, 6);
  DoorPrint("Name of Item");
  GotoXY(2, 40);
  DoorPrint("Name of Entrant");
  DoorAnsi(HiBlue);
  GotoXY(3, 1);
  DoorPrint(std::string(3, RuleLine));
  GotoXY(3, 6);
  DoorPrint(std::string(27, RuleLine));
  GotoXY(3, 40);
  DoorPrint(std::string(30, RuleLine));
}

// Only one-digit numbers get a leading blank.
std::string ListNumber(int r) {
  std::string digits = std::to_string(r);
  return (r < 10 ? " " + digits : digits) + ". ";
}

// The limit of 27 matches the rule under the heading: a name starting in column 6 ends by column
// 32, clear of the entrant in column 40.
std::string ShortName(const ItemRecord& r) { return ShownText(FieldTrimmed(r.ItemName, 27)); }

}  // namespace

void FastBrowse() {
  std::string err;
  if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    FileFailureNotice(err);
    return;
  }
  if (DataFileCount(Door.ItemFile) < 1) {
    DataFileClose(&Door.ItemFile);
    DoorCls();
    GotoXY(10, 1);
    DoorAnsi(HiYellow);
    CenterLine("There aren't any records to fast browse through!");
    GotoXY(20, 1);
    PressEnterToContinue();
    return;
  }
  DoorCls();
  Headings();
  CloseDataFiles();
  if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    FileFailureNotice(err);
    return;
  }
  GotoXY(4, 1);
  int count = DataFileCount(Door.ItemFile);
  // One less than the first item row, because the loop adds one before printing: record 1 lands on
  // row 4 and record 20 on row 23.
  int row = 3;
  for (int r = 1; r <= count; ++r) {
    ++row;
    if (!DataFileRead(Door.ItemFile, r, &Door.ItemBuffer, &err)) {
      DataFileClose(&Door.ItemFile);
      FileFailureNotice(err);
      return;
    }
    GotoXY(row, 1);
    DoorAnsi(Cyan);
    DoorPrint(ListNumber(r));
    GotoXY(row, 6);
    DoorAnsi(HiCyan);
    DoorPrint(ShortName(Door.ItemBuffer));
    GotoXY(row, 40);
    DoorAnsi(HiYellow);
    DoorPrint(ShownText(FieldTrimmed(Door.ItemBuffer.EnteredBy)) + DoorNewline());
    // Breaks after records 20, 40 and so on, even when that record is the last; the final prompt
    // then appears under bare headings.
    if (r % 20 == 0) {
      GotoXY(1, 1);
      DoorAnsi(Red);
      CenterLine("Press any key for the next page...");
      DoorGetKey();
      DoorCls();
      Headings();
      GotoXY(4, 1);
      row = 3;
    }
  }
  DataFileClose(&Door.ItemFile);
  GotoXY(22, 1);
  PressEnterToContinue();
}
