// swapola: the classified-ads door a BBS starts for its caller.

#include <cstdio>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/help_version.h"
#include "door/command_line.h"
#include "door/startup.h"
#include "platform/log.h"
#include "swapola_version.h"

namespace {

// Serves both as the help text and as the tail of an error message. It ends with its own line end,
// since the error output adds none after it.
constexpr char Usage[] =
    "Usage: swapola CONFIGFILE [-d DIR] [-n N]\n"
    "               [--drop-file PATH] [--name real|handle] [--line LINE] [--telnet 0|1]\n"
    "               [--console PATH|none] [--charset cp437|utf-8|auto]\n"
    "               [--keys charset|either] [--log FILE] [--output exact|compact|auto]\n"
    "The Swapola classified-ads door. The BBS starts it for a caller in the\n"
    "directory that holds Swapola.Dat and Swapola.Msg.\n"
    "\n"
    "  CONFIGFILE          the door's configuration file (six lines)\n"
    "  -d DIR              read the drop file from DIR instead of configuration line 1\n"
    "  -n N                read DORINFO<N>.DEF (for nodes 10-36 also DORINFO0.DEF,\n"
    "                      DORINFOA.DEF ...) instead of DORINFO1.DEF\n"
    "  --drop-file PATH    read this DOOR32.SYS, DOOR.SYS or DORINFO*.DEF, whatever\n"
    "                      configuration line 6 says\n"
    "  --name real|handle  the caller's name from DOOR32.SYS or DOOR.SYS: the real\n"
    "                      name (the default) or the handle\n"
    "  --line LINE         the caller's line: stdio, fd:N, tcp:HOST:PORT or a device\n"
    "  --telnet 0|1        1: the line is the caller's own telnet connection\n"
    "  --console PATH|none the SysOp's console terminal\n"
    "  --charset cp437|utf-8|auto  the caller's terminal; auto asks it\n"
    "  --keys charset|either  the caller's keys: as the charset says, or either\n"
    "                      UTF-8 or CP437 (for a host that translates only output)\n"
    "  --log FILE          also append every log line to FILE\n"
    "  --output exact|compact|auto  compact: send the caller only what changed\n"
    "                      at each wait (for slow lines); auto: below 19200 bps\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "The options --line, --telnet, --console, --charset, --keys, --log and\n"
    "--output win over the variables FOSSIL_LINE, FOSSIL_TELNET, FOSSIL_CONSOLE,\n"
    "FOSSIL_CHARSET, FOSSIL_KEYS, FOSSIL_LOG and FOSSIL_OUTPUT. See swapola(1).\n";

}  // namespace

// The order matters: help and version are answered first, then the arguments are parsed, and only
// an accepted command line reaches the log and the door. Should RunDoor return, reaching the end
// of main gives status 0.
int main(int argc, char** argv) {
  // Only these exact command lines are answered here; every other one is the
  // door's, a configuration file's path included.
  int status = 0;
  // A true result means the command line has been dealt with and status holds the exit code; on
  // false the door goes on with the same arguments.
  if (AnswerHelpOrVersion(argc, argv, "swapola", SwapolaVersion, Usage, &status)) return status;
  // The program name is left out, so "swapola a.cfg -n 2" gives the parser "a.cfg", "-n" and "2".
  std::vector<std::string> args(argv + 1, argv + argc);
  DoorCommand command;
  std::string err;
  // On success the parser's result is in command; on failure err holds the reason, which is
  // printed ahead of the usage text.
  if (!ParseDoorArguments(args, &command, &err)) {
    // Nothing is touched: no file, no line.
    std::fprintf(stderr, "swapola: %s\n%s", err.c_str(), Usage);
    // A status of its own lets the starting program tell a wrong command line from a finished
    // visit.
    return ExitUsage;
  }
  // The log is opened after parsing, so a refused command line opens none, and before RunDoor, so
  // that it is ready when the door starts.
  LogOpen("swapola");
  RunDoor(command);
}
