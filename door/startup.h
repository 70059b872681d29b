#pragma once
// The door's spine: the configuration file, the start of the door layer, the
// introduction, the mail check and the main menu.

#include <string>

/// The whole run of the door for the command-line text `args`; never returns.
[[noreturn]] void RunDoor(const std::string& args);
/// The introduction screen, ending with PressEnterToContinue.
void ShowIntro();
/// The door's own state (the menus' selections, the editor, the record
/// buffers) back to program start; the door layer has ResetDoorLayer.
void ResetDoor();
