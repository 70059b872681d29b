#pragma once
// The door's command line: the configuration file's path, the options a BBS
// passes for one node of several, and the SysOp's settings of the line.

#include <string>
#include <vector>

#include "doorio/drop_files.h"
#include "platform/settings.h"

/// What the command line asks of the door.
struct DoorCommand {
  /// The arguments before the first option, joined with single blanks: the
  /// configuration file's path.
  std::string args;
  std::string dropDir;   ///< -d DIR: the drop-file directory; empty: configuration line 1
  std::string dropFile;  ///< --drop-file PATH: this drop file, its kind from its name
  int node = 1;          ///< -n N (or a DORINFO file's name): DORINFO<N>.DEF is read
  CallerNames names = CallerNames::Real;  ///< --name real|handle
  /// --line, --telnet, --console, --charset, --log, --output: over the
  /// FOSSIL_* variables; empty where not given.
  DriverSettings settings;
};

/// The directory part of a path ("." for none, "/" for the root) and its last name.
void SplitPath(const std::string& path, std::string* dir, std::string* name);
/// Reads the door's arguments (those after the program's name). Every
/// argument after the first that begins with "-" is an option, its value the
/// next argument (or, for the long ones, after "="): -d DIR (a directory that
/// exists), -n N (a whole number from 1), --drop-file PATH (named DOOR32.SYS,
/// DOOR.SYS or DORINFO*.DEF; not with -d), --name real|handle, --line LINE, --telnet 0|1,
/// --console PATH|none, --charset cp437|utf-8|auto, --keys charset|either,
/// --log FILE, --output exact|compact|auto. False with `err` naming an
/// unknown option, a missing or bad value, or an argument after an option
/// that is none.
bool ParseDoorArguments(const std::vector<std::string>& args, DoorCommand* command,
                        std::string* err);
