#pragma once
// The door's command line: the configuration file's path, and the options a
// BBS passes for one node of several.

#include <string>
#include <vector>

/// What the command line asks of the door.
struct DoorCommand {
  /// The arguments before the first option, joined with single blanks: the
  /// configuration file's path.
  std::string args;
  std::string dropDir;  ///< -d DIR: the drop-file directory; empty: configuration line 1
  int node = 1;         ///< -n N: DORINFO<N>.DEF is read and converted into
};

/// Reads the door's arguments (those after the program's name). Every
/// argument after the first that begins with "-" is an option: -d DIR (a
/// directory that exists) or -n N (a whole number from 1). False with `err`
/// naming an unknown option, a missing or bad value, or an argument after an
/// option that is none.
bool ParseDoorArguments(const std::vector<std::string>& args, DoorCommand* command,
                        std::string* err);
