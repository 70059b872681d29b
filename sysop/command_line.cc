/*
 * Parses the joined arguments into a mode, sets up the output for it and runs a purge or the menu.
 * A days count is range-checked before the terminal opens, so that failure leaves the screen
 * alone. Both purges end through SysopEnd, so only the menu mode gets to the title screen.
 */
#include "sysop/command_line.h"

#include <unistd.h>

#include "common/records.h"
#include "platform/ascii.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sysop/console.h"
#include "sysop/menu.h"
#include "sysop/purge.h"

namespace {

std::string TrimLeadingBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

}  // namespace

SysopCommand ParseCommandLine(const std::string& line) {
  SysopCommand c;
  std::string text = TrimLeadingBlanks(line);
  // Anything but a slash or dash followed by P or D leaves the default, the menu.
  if (text.size() < 2) return c;
  char slash = text[0];
  int letter = AsciiUpper(text[1]);
  if (slash != '/' && slash != '-') return c;
  if (letter == 'P') {
    c.mode = SysopMode::PurgeByDate;
    // "/P 01-15-1991" gives "01-15-1991"; a bare "/P" stays whole, and its date pieces all read as
    // 0.
    c.dateText = text.size() <= 10 ? text : text.substr(text.size() - 10);
  } else if (letter == 'D') {
    c.mode = SysopMode::PurgeByDays;
    // "/D 30" passes " 30", which reads as 30.
    c.days = NumericValue(text.substr(2));
  }
  return c;
}

void SysopMain(const std::string& commandLine) {
  // Must come first: it sets PlainOutput back to false, which would undo the choice made below.
  ResetSysopConsole();
  SysopCommand command = ParseCommandLine(commandLine);
  int days = 0;
  if (command.mode == SysopMode::PurgeByDays) {
    if (!RoundToInt16(command.days, &days))
      SysopFail("the number of days must lie between -32768 and 32767");
  }

  std::string err;
  if (command.mode == SysopMode::Menu) {
    if (!isatty(STDOUT_FILENO) || !TerminalOpen(STDOUT_FILENO, false, &err))
      SysopFail("the menu needs a terminal; for an unattended purge give /P date or /D days");
  } else {
    // Cron, a pipe or a log file get plain lines; a terminal gets the screen.
    SysopConsole.PlainOutput = !isatty(STDOUT_FILENO) || !TerminalOpen(STDOUT_FILENO, false, &err);
  }

  SetColor(PcGrey, PcBlack);
  ClearScreen();
  SetColor(PcHiYellow, PcBlue);
  if (command.mode == SysopMode::PurgeByDate) {
    PurgeByDate(command.dateText, true);
    SysopEnd(ExitOrderly);
  }
  if (command.mode == SysopMode::PurgeByDays) {
    PurgeByDays(days, true);
    SysopEnd(ExitOrderly);
  }

  WriteAt(11, 22, "Swapola v2.2 - SysOp Editor Program");
  WriteAt(12, 21, "Upkeep of the ads and messages of the Swapola door");
  SetColor(PcHiCyan, PcBlack);
  ContinuePrompt(23, 1);
  ResetSysopMenu();
  SysopMenu();
}
