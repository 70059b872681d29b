#include "door/door_state.h"

#include "doorio/doorio.h"
#include "platform/clock.h"

ItemRecord ItemBuffer;
MessageRecord MessageBuffer;
DataFile ItemFile;
DataFile MessageFile;

void ResetDoorState() {
  CloseDataFiles();
  BlankItem(&ItemBuffer);
  BlankMessage(&MessageBuffer);
}

void CloseDataFiles() {
  DataFileClose(&ItemFile);
  DataFileClose(&MessageFile);
}

void FileFailureNotice(const std::string& err) {
  CloseDataFiles();
  DoorBlankLines(1);
  DoorAnsi(HiRed);
  DoorPrint(" File error: " + err + DoorNewline());
  ClockPause(2);
}
