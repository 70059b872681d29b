#pragma once
// The door's record buffers and the data files a command may hold open.

#include "common/records.h"

extern ItemRecord ItemBuffer;        ///< owned by door_state.cc
extern MessageRecord MessageBuffer;  ///< owned by door_state.cc
extern DataFile ItemFile;            ///< "Swapola.Dat" while a command has it open
extern DataFile MessageFile;         ///< "Swapola.Msg" while a command has it open

void ResetDoorState();
/// Closes the item and message files if a command left either open.
void CloseDataFiles();
/// A file failure the door cannot go on from inside a command: a short notice
/// to the caller, two seconds, and the command ends (the caller returns).
void FileFailureNotice(const std::string& err);
