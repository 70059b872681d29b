// Prints what the caller's line carries on the typical visit (45 ads and one
// message), screen by screen, with FOSSIL_OUTPUT=exact and compact: the bytes
// and their seconds at 2,400 and 9,600 bps, beside the goals of compact
// output, and the door's processor time for the visit in either. Figures only;
// drives the real swapola binary.

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/typical_visit.h"

namespace {

// The processor time of the children ended so far, in seconds.
double ChildrenCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Ten bits a byte on the line: a start bit, eight data bits, a stop bit.
double Seconds(size_t bytes, int bps) { return static_cast<double>(bytes) * 10 / bps; }

// The goal of compact output for a screen, in bytes; 0 where none is set.
size_t Goal(const std::string& name) {
  if (name.rfind("main menu", 0) == 0) return 800;
  if (name == "browse N" || name == "browse B") return 100;
  if (name == "mailbox") return 900;
  // 1.3 times the bytes of the shortest stream found by hand for these.
  if (name == "fast browse, page 2" || name == "fast browse, page 3") return 1079;
  if (name == "closing screen") return 66;
  return 0;
}

struct Screens {
  std::vector<size_t> bytes;  // one a step of the visit
  double cpu = 0;             // the door's, the whole visit
  bool ok = false;
};

// The typical visit with FOSSIL_OUTPUT=`output`, key by key.
Screens RunVisit(const std::string& output) {
  Screens s;
  double cpuBefore = ChildrenCpuSeconds();
  TempDir dir;
  TempDirMake(&dir);
  WriteDoorSetup(dir.path, Visit{});
  WriteTypicalVisitData(dir.path);
  Program door;
  StartDoor(&door, dir.path,
            Plus(FakeTimeEnv("@1991-01-15 12:00:00 x10"), {"FOSSIL_OUTPUT=" + output}));
  s.ok = true;
  for (const VisitStep& step : TypicalVisit()) {
    size_t before = door.callerBytes.size();
    for (char key : step.keys) {
      SendCaller(&door, std::string(1, key));
      PumpUntilQuiet(&door, 200);
    }
    if (!step.shows.empty() && !WaitCaller(&door, step.shows)) {
      std::fprintf(stderr, "%s: the door did not show \"%s\"\n", output.c_str(),
                   step.shows.c_str());
      s.ok = false;
      break;
    }
    PumpUntilQuiet(&door, 200);
    s.bytes.push_back(door.callerBytes.size() - before);
  }
  s.ok = s.ok && WaitExit(&door) && door.exitStatus == 0;
  Stop(&door);
  s.cpu = ChildrenCpuSeconds() - cpuBefore;
  TempDirRemove(&dir);
  return s;
}

}  // namespace

int main() {
  Screens exact = RunVisit("exact"), compact = RunVisit("compact");
  if (!exact.ok || !compact.ok) return 1;
  const std::vector<VisitStep>& steps = TypicalVisit();
  std::printf("%-34s %8s %8s  %-15s  %-15s  %s\n", "screen", "exact", "compact", "at 2,400 bps",
              "at 9,600 bps", "goal (compact)");
  size_t exactAll = 0, compactAll = 0;
  int missed = 0;
  auto row = [&](const std::string& name, size_t e, size_t c, size_t goal) {
    std::string verdict = goal == 0 ? "" : "at most " + std::to_string(goal);
    if (goal != 0 && c > goal) {
      verdict += ": missed";
      ++missed;
    }
    std::printf("%-34s %8zu %8zu  %6.1f s %5.1f s  %6.2f s %5.2f s  %s\n", name.c_str(), e, c,
                Seconds(e, 2400), Seconds(c, 2400), Seconds(e, 9600), Seconds(c, 9600),
                verdict.c_str());
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    row(steps[i].name, exact.bytes[i], compact.bytes[i], Goal(steps[i].name));
    exactAll += exact.bytes[i];
    compactAll += compact.bytes[i];
  }
  row("whole visit", exactAll, compactAll, 12500);
  std::printf("goals missed: %d\n", missed);
  std::printf("door's processor time for the visit: exact %.1f ms, compact %.1f ms (%.2f x)\n",
              exact.cpu * 1000, compact.cpu * 1000, compact.cpu / exact.cpu);
  return 0;
}
