// Prints what the door costs at its main menu: how often a door waiting there
// for a key wakes up and the processor time it takes over a given time (60 s
// unless the first argument says otherwise), and the write system calls and
// bytes of one full main-menu screen. Figures only; drives the real swapola
// binary.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (seconds <= 0) seconds = 60;
  TempDir dir;
  TempDirMake(&dir);
  WriteDoorSetup(dir.path, Visit{});
  Program p;
  StartDoor(&p, dir.path);
  if (!WaitCaller(&p, "to continue.")) return Fail(&p, "the introduction");
  SendCaller(&p, "\r");
  if (!WaitCaller(&p, MenuFooter)) return Fail(&p, "the main menu");

  Pump(&p, 500);
  double before = CpuSeconds(p.pid);
  long slept = ProcessSleeps(p.pid);
  // The harness only listens meanwhile: the door has nothing to do.
  Pump(&p, seconds * 1000);
  double idle = CpuSeconds(p.pid) - before;
  long wakeups = ProcessSleeps(p.pid) - slept;
  std::printf(
      "door waiting at the main menu for %d s: %ld wake-ups, %.2f per second "
      "(goal: at most 1; none but its time keeping)\n",
      seconds, wakeups, static_cast<double>(wakeups) / seconds);
  std::printf("  processor time %.3f s, %.3f %% of a core (goal: at most 0.05 %%)\n", idle,
              idle * 100.0 / seconds);

  // Into posting and straight back: Enter at the item name returns to the menu,
  // which draws itself whole.
  SendCaller(&p, "P");
  if (!WaitCaller(&p, "Name of Item")) return Fail(&p, "the posting form");
  Pump(&p, 300);
  long calls0 = 0, bytes0 = 0, calls1 = 0, bytes1 = 0;
  WriteCounters(p.pid, &calls0, &bytes0);
  size_t from = p.callerBytes.size();
  SendCaller(&p, "\r");
  if (!WaitCaller(&p, MenuFooter)) return Fail(&p, "the main menu again");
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
