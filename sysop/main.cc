// swsysop: the SysOp's maintenance program for the Swapola data files.

#include <string>
#include <vector>

#include "common/help_version.h"
#include "platform/log.h"
#include "swapola_version.h"
#include "sysop/command_line.h"
#include "sysop/export.h"

namespace {

// Adjacent literals are joined into one string, so each printed line must carry its own \n. The
// text parses nothing: an option changed here must also change in the code that receives the
// arguments.
constexpr char Usage[] =
    "Usage: swsysop [/P date | /D days]\n"
    "       swsysop --export json|html|atom [FILE] [--title NAME] [--url URL]\n"
    "               [--call ADDRESS] [--newest N]\n"
    "The Swapola SysOp program, started in the directory that holds Swapola.Dat\n"
    "and Swapola.Msg.\n"
    "\n"
    "  (none)         the menu, in a terminal of 80 x 25 or larger\n"
    "  /P MM-DD-YYYY  unattended: remove every ad dated that day or earlier\n"
    "  /D DAYS        unattended: remove every ad DAYS days old or older\n"
    "  --export json [FILE]\n"
    "                 every ad as one JSON object per line (messages never)\n"
    "  --export html FILE\n"
    "                 a web page of the ads, newest first\n"
    "  --export atom FILE\n"
    "                 an Atom feed of the newest 50 ads\n"
    "  --title NAME   the BBS's name on the page and the feed (default Swapola)\n"
    "  --url URL      the web folder the page and the feed are served from, for\n"
    "                 their links to each other (FILE.html beside FILE.atom)\n"
    "  --call ADDRESS how to reach the BBS (telnet://HOST:PORT), linked from the page\n"
    "  --newest N     only the newest N ads\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The option letter may be given in either case, and as -P or -D.\n"
    "An export replaces FILE whole once it is written (mode 0644 less the umask);\n"
    "FILE - (the default for json) is standard output. A missing Swapola.Dat is\n"
    "a board without ads. From cron, for example:\n"
    "  */15 * * * * cd /bbs/doors/swapola && /usr/bin/swsysop --export html \\\n"
    "      /var/www/html/ads.html --title 'My BBS' >/dev/null\n"
    "Any other command line shows the menu. See swsysop(8).\n";

}  // namespace

// The order of the checks decides who gets the arguments: help or version first, then an export,
// then SysopMain for everything else. Nothing here stops after ExportMain, so it has to end the
// program itself; if it returned, the same arguments would go on to SysopMain.
int main(int argc, char** argv) {
  // Only these exact command lines are answered here; every other one is read
  // as the SysOp program's own command line.
  int status = 0;
  // Tested before LogOpen, so a help or version request returns its status without the log being
  // opened.
  if (AnswerHelpOrVersion(argc, argv, "swsysop", SwapolaVersion, Usage, &status)) return status;
  LogOpen("swsysop");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (IsExportCommandLine(args)) ExportMain(args);
  std::string commandLine;
  // Joins the arguments with single blanks, so /P and 01-31-1991 become "/P 01-31-1991". The
  // bounds between arguments are lost: a quoted "/D 30" reads the same as two words. Without
  // arguments the string stays empty.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SysopMain(commandLine);
}
