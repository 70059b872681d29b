#pragma once
// The door's spine: the configuration file, the start of the door layer, the
// introduction, the mail check and the main menu.

#include <string>

#include "door/command_line.h"

/// The whole run of the door for its command line; never returns.
[[noreturn]] void RunDoor(const DoorCommand& command);
/// The introduction screen, ending with PressEnterToContinue.
void ShowIntro();
/// The door's own state (the menus' selections, the editor, the record
/// buffers) back to program start; the door layer has ResetDoorLayer.
void ResetDoor();
