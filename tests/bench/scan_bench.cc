// Prints what a scan of the largest item file costs, each against the floor
// of its kind in the same run: an unattended purge that keeps all 32,767 ads
// against cp of the file and a sync of the copy (the least a durable rewrite
// takes), and a door search that matches none, from the Enter on the search
// text to the notice, against cat of the file; the exports for the web and
// for scripts against cat of the file too. Figures only.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/records.h"
#include "tests/harness/harness.h"

namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Seconds a shell command takes; negative when it fails.
double Timed(const std::string& command) {
  double start = Now();
  int status = std::system(command.c_str());
  double took = Now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

void Row(const char* what, double seconds, const char* anchor, double floor) {
  std::printf("%-52s %9.1f ms  %6.2f x %s (%.1f ms)\n", what, seconds * 1e3, seconds / floor,
              anchor, floor * 1e3);
}

}  // namespace

int main() {
  TempDir dir;
  TempDirMake(&dir);
  std::string ads;
  for (int i = 1; i <= MaxRecordCount; ++i) {
    ads += ItemBytes("John Smith", "01-15-1991", "Item number " + std::to_string(i),
                     {"A fine thing, hardly used."});
  }
  WriteBytes(ItemFileName, ads);
  std::printf("item file of %d ads, %zu bytes\n", MaxRecordCount, ads.size());

  // The page cache holds the file for every run alike.
  double copy = Timed("cp Swapola.Dat copy.dat && sync copy.dat && rm copy.dat");
  double purge = Timed(std::string(SWSYSOP_BIN) + " /D 30000 >/dev/null");
  if (copy < 0 || purge < 0) return 1;
  Row("unattended purge keeping every ad", purge, "cp + sync", copy);

  // The exports read the whole file as a listing does and write their file
  // whole under a hidden name; the best of three against the best cat.
  const std::string sysop = SWSYSOP_BIN;
  struct Export {
    const char* what;
    std::string command;
  } exports[] = {
      {"export of every ad as JSON Lines, to a file", sysop + " --export json ads.jsonl"},
      {"export of every ad as a web page, to a file", sysop + " --export html ads.html"},
      {"export of the Atom feed of the newest 50", sysop + " --export atom ads.atom"},
  };
  double catFloor = -1;
  for (int i = 0; i < 3; ++i) {
    double t = Timed("cat Swapola.Dat >/dev/null");
    if (t >= 0 && (catFloor < 0 || t < catFloor)) catFloor = t;
  }
  // What writing a file of that size costs by itself, for the eye.
  double catToFile = -1;
  for (int i = 0; i < 3; ++i) {
    double t = Timed("cat Swapola.Dat >copy.dat && rm copy.dat");
    if (t >= 0 && (catToFile < 0 || t < catToFile)) catToFile = t;
  }
  for (const Export& e : exports) {
    double best = -1;
    for (int i = 0; i < 3; ++i) {
      double t = Timed(e.command + " >/dev/null");
      if (t < 0) return 1;
      if (best < 0 || t < best) best = t;
    }
    Row(e.what, best, "cat", catFloor);
  }
  Row("cat of the item file into a file, for comparison", catToFile, "cat", catFloor);

  WriteDoorSetup(dir.path, Visit{});
  Program p;
  StartDoor(&p, dir.path);
  bool ok = WaitCaller(&p, "to continue.");
  SendCaller(&p, "\r");
  ok = ok && WaitCaller(&p, MenuFooter);
  SendCaller(&p, "si");
  ok = ok && WaitCaller(&p, "Enter the string to search for in the Item Names.");
  SendCaller(&p, "nothing like it");
  Pump(&p, 300);
  double cat = Timed("cat Swapola.Dat >/dev/null");
  double start = Now();
  SendCaller(&p, "\r");
  // Looked for every millisecond: WaitCaller's own steps are coarser.
  const std::string notice = "Sorry, could not locate nothing like it!";
  while (ok && EmulatorText(p.caller).find(notice) == std::string::npos) {
    if (Now() - start > 60 || p.exitStatus >= 0) ok = false;
    Pump(&p, 1);
  }
  double search = Now() - start;
  if (!ok || cat < 0) {
    std::fprintf(stderr, "the door's search did not run\n");
    Stop(&p);
    return 1;
  }
  Row("door search matching none, Enter to notice", search, "cat", cat);
  Stop(&p);
  TempDirRemove(&dir);
  return 0;
}
