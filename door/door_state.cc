/*
 * Holds the one DoorState the commands share; files are closed before the buffers are blanked or a
 * failure notice makes the caller wait.
 */
#include "door/door_state.h"

#include "doorio/doorio.h"

DoorState Door;

void ResetDoorState() {
  CloseDataFiles();
  BlankItem(&Door.ItemBuffer);
  BlankMessage(&Door.MessageBuffer);
}

void CloseDataFiles() {
  DataFileClose(&Door.ItemFile);
  DataFileClose(&Door.MessageFile);
}

void FileFailureNotice(const std::string& err) {
  CloseDataFiles();
  DoorBlankLines(1);
  DoorAnsi(HiRed);
  DoorPrint(" File error: " + err + DoorNewline());
  DoorPause(2);
}
