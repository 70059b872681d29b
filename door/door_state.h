#pragma once
// The door's record buffers and the data files a command may hold open.

#include <string>

#include "common/records.h"

/// The door's one buffer of each record kind and its open data files (owned
/// by door_state.cc).
struct DoorState {
  ItemRecord ItemBuffer;
  MessageRecord MessageBuffer;
  DataFile ItemFile;     ///< "Swapola.Dat" while a command has it open
  DataFile MessageFile;  ///< "Swapola.Msg" while a command has it open
};
extern DoorState Door;

/// Both buffers blank, no file open.
void ResetDoorState();
/// Closes the item and message files if a command left either open.
void CloseDataFiles();
/// A file failure the door cannot go on from inside a command: a short notice
/// to the caller, two seconds, and the command ends (the caller returns).
void FileFailureNotice(const std::string& err);
