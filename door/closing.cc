#include "door/closing.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"

void QuitToBbs() {
  DoorCls();
  DoorAnsi(HiYellow);
  CenterLine("Thanks for using Swapola v2.20!");
  DoorBlankLines(1);
  DoorAnsi(HiBlue);
  CenterLine("Written by the Swapola developers");
  DoorBlankLines(1);
  DoorAnsi(HiGreen);
  CenterLine("Copyright (C) 1990-2026 the Swapola developers.  All rights reserved.");
  DoorBlankLines(1);
  DoorAnsi(HiWhite);
  CenterLine("Ask your SysOp where to find updates of Swapola.");
  CloseDataFiles();
  // Under the data files' lock, as an empty one goes: a removal of this
  // directory's files puts its scratch file in place under that lock.
  std::string scratch = DataFilePath(ScratchFileName);
  if (FileHasData(scratch)) DataFileDelete(scratch);
  ReturnToBbs();
}
