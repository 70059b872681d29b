#pragma once
// Drives the real programs as a caller and a SysOp would: the door with the
// caller on pipes and the console on a pseudo-terminal, swsysop in a
// pseudo-terminal, and every screen read through a terminal emulator. The one
// include of the whole-program tests.

#include "platform/fake/test_files.h"
#include "tests/harness/door_files.h"
#include "tests/harness/emulator.h"
#include "tests/harness/environment.h"
#include "tests/harness/programs.h"

/// Texts of the door's screens the tests wait for.
constexpr const char* PressEnter = "Press [ENTER] to continue.";
constexpr const char* MenuFooter = "Make sure NumLock is ON to use your arrow keys!";
