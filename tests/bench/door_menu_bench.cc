// Prints what the door costs at its main menu: the processor time of a caller
// sitting there for ten seconds, and the write system calls and bytes of one
// full main-menu screen. Figures only; drives the real swapola binary.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/harness.h"

namespace {

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state ... cmajflt
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The write calls and bytes a process has made so far (/proc/PID/io).
void WriteCounters(pid_t pid, long* calls, long* bytes) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (in >> key >> value) {
    if (key == "syscw:") *calls = value;
    if (key == "wchar:") *bytes = value;
  }
}

bool Fail(Program* p, const char* what) {
  std::fprintf(stderr, "door did not show %s\n", what);
  Stop(p);
  return false;
}

}  // namespace

int main() {
  TempDir dir;
  TempDirMake(&dir);
  WriteDoorSetup(dir.path, Visit{});
  Program p;
  StartDoor(&p, dir.path);
  if (!WaitCaller(&p, "to continue.")) return Fail(&p, "the introduction");
  SendCaller(&p, "\r");
  if (!WaitCaller(&p, "Make sure NumLock is ON")) return Fail(&p, "the main menu");

  double before = CpuSeconds(p.pid);
  Pump(&p, 10000);
  double idle = CpuSeconds(p.pid) - before;
  std::printf("door at the main menu for 10 s: CPU %.3f s (%.2f %%)\n", idle, idle * 10.0);

  // Into posting and straight back: Enter at the item name returns to the menu,
  // which draws itself whole.
  SendCaller(&p, "P");
  if (!WaitCaller(&p, "Name of Item")) return Fail(&p, "the posting form");
  Pump(&p, 300);
  long calls0 = 0, bytes0 = 0, calls1 = 0, bytes1 = 0;
  WriteCounters(p.pid, &calls0, &bytes0);
  size_t from = p.callerBytes.size();
  SendCaller(&p, "\r");
  if (!WaitCaller(&p, "Make sure NumLock is ON")) return Fail(&p, "the main menu again");
  Pump(&p, 300);
  WriteCounters(p.pid, &calls1, &bytes1);
  std::printf(
      "one full main-menu screen: %ld write calls, %ld bytes written "
      "(caller and console together); the caller received %zu bytes\n",
      calls1 - calls0, bytes1 - bytes0, p.callerBytes.size() - from);

  SendCaller(&p, "Q");
  WaitExit(&p, 10000);
  Stop(&p);
  TempDirRemove(&dir);
  return 0;
}
