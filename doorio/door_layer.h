#pragma once
// The door layer brought up for a visit, and back to program start for tests.

#include <string>

#include "doorio/drop_files.h"
#include "platform/settings.h"

/// Brings the door layer up: drop file, ClockStart, driver, carrier, status
/// rows, clear screen. Ends the program with its notice when the drop file
/// cannot be read, no driver answers, or a local visit has no console.
void DoorStart();
/// The SysOp's settings given on the command line (`given`: the texts not
/// empty) over the FOSSIL_* variables, for `node`; a log file that cannot be
/// written is a notice, and the visit goes on.
void DoorTakeSettings(const DriverSettings& given, int node);
/// The caller's line as DOOR32.SYS names it, where the SysOp set none: its
/// handle as fd:N (-1: standard input and output), and telnet for comm type
/// 2 on an inherited handle, unless the SysOp said. False with `err` when the
/// line needed is no handle, or no open socket or terminal.
bool DoorTakeDoor32Line(const Door32Line& line, std::string* err);
/// Every state of the door layer back to program start.
void ResetDoorLayer();
