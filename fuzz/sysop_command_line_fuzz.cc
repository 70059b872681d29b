// swsysop's command line as cron or a SysOp types it. Properties: blanks before
// it change nothing; "/" and "-", and the option letter's case, are the same;
// only /P and /D (and their forms) leave the menu; the date is the last ten
// characters, the whole text when it is shorter; the number of days is always
// a finite number, so that the range check that follows is all that decides.
//
// Input: the command line, the arguments joined with single blanks.

#include <cmath>
#include <string>

#include "fuzz/fuzz.h"
#include "sysop/command_line.h"

namespace {

bool Same(const SysopCommand& a, const SysopCommand& b) {
  return a.mode == b.mode && a.dateText == b.dateText &&
         (a.days == b.days || (std::isnan(a.days) && std::isnan(b.days)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  std::string line = FuzzRest(&in);
  SysopCommand c = ParseCommandLine(line);

  FuzzCheck(Same(c, ParseCommandLine("  " + line)), "leading blanks changed the command");
  size_t start = line.find_first_not_of(' ');
  std::string text = start == std::string::npos ? "" : line.substr(start);
  if (text.size() >= 2) {
    std::string other = text;
    other[0] = other[0] == '/' ? '-' : other[0] == '-' ? '/' : other[0];
    char& letter = other[1];
    if (letter >= 'a' && letter <= 'z') {
      letter = static_cast<char>(letter - 'a' + 'A');
    } else if (letter >= 'A' && letter <= 'Z') {
      letter = static_cast<char>(letter - 'A' + 'a');
    }
    SysopCommand o = ParseCommandLine(other);
    FuzzCheck(o.mode == c.mode, "the option's form changed what it asks for");
    FuzzCheck(o.days == c.days, "the option's form changed the number of days");
  }

  bool option = text.size() >= 2 && (text[0] == '/' || text[0] == '-');
  char letter = option ? text[1] : 0;
  bool byDate = letter == 'P' || letter == 'p';
  bool byDays = letter == 'D' || letter == 'd';
  FuzzCheck((c.mode == SysopMode::PurgeByDate) == byDate, "a purge by date chosen wrongly");
  FuzzCheck((c.mode == SysopMode::PurgeByDays) == byDays, "a purge by days chosen wrongly");
  if (byDate) {
    std::string tail = text.size() <= 10 ? text : text.substr(text.size() - 10);
    FuzzCheck(c.dateText == tail, "the date is not the last ten characters");
  }
  if (byDays) FuzzCheck(std::isfinite(c.days), "the number of days is not a finite number");
  return 0;
}
