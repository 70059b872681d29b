#pragma once
// The SysOp program's command line: the menu, or an unattended purge.

#include <string>

/// What the command line asks for.
enum class SysopMode { Menu, PurgeByDate, PurgeByDays };
struct SysopCommand {
  SysopMode mode = SysopMode::Menu;
  std::string dateText;  ///< PurgeByDate: the last ten characters
  double days = 0;       ///< PurgeByDays: the number read from the third character
};
/// Reads a command line (the arguments joined with single blanks).
SysopCommand ParseCommandLine(const std::string& line);
/// Runs the whole program for a command line; never returns.
[[noreturn]] void SysopMain(const std::string& commandLine);
