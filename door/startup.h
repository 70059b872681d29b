#pragma once
// The door's spine: the configuration file, the start of the door layer, the
// introduction, and the orderly way back to the BBS.

#include <string>

/// The whole run of the door for the command-line text `args`; never returns.
[[noreturn]] void RunDoor(const std::string& args);
/// The introduction screen, ending with PressEnterToContinue.
void ShowIntro();
/// The closing screen, the scratch file deleted, ReturnToBbs.
[[noreturn]] void QuitToBbs();
