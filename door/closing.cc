/*
 * Shows the farewell text, then cleans up in a fixed order: the data files are closed before the
 * scratch file is deleted, and control goes to the BBS for good.
 */
#include "door/closing.h"

#include <string>

#include "common/records.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/dos.h"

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
  std::string scratch = DataFilePath(ScratchFileName);
  std::string err;
  // The deletion's result is ignored, so a scratch file that stays behind does not keep the caller
  // from leaving.
  if (FileHasData(scratch)) DosDelete(scratch, &err);
  ReturnToBbs();
}
