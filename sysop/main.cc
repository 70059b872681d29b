// swsysop: the SysOp's maintenance program for the Swapola data files.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "swapola_version.h"
#include "sysop/command_line.h"

namespace {

constexpr char Usage[] =
    "Usage: swsysop [/P date | /D days]\n"
    "The Swapola SysOp program, started in the directory that holds Swapola.Dat\n"
    "and Swapola.Msg.\n"
    "\n"
    "  (none)         the menu, in a terminal of 80 x 25 or larger\n"
    "  /P MM-DD-YYYY  unattended: remove every ad dated that day or earlier\n"
    "  /D DAYS        unattended: remove every ad DAYS days old or older\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The option letter may be given in either case, and as -P or -D.\n"
    "Any other command line shows the menu. See swsysop(8).\n";

}  // namespace

int main(int argc, char** argv) {
  // Only these exact command lines are answered here; every other one is read
  // as the SysOp program's own command line.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(Usage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("swsysop %s\n", SwapolaVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  LogOpen("swsysop");
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SysopMain(commandLine);
}
