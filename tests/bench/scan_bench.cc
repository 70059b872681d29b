// Prints what each program's start costs (its shared libraries loaded and
// relocated, as every door start and every run of swsysop from cron pay it)
// against true's, and what a scan of the largest item file costs, each
// against the floor of its kind in the same run: an unattended purge that keeps all 32,767 ads
// against cp of the file and a sync of the copy (the least a durable rewrite
// takes), and a door search that matches none, from the Enter on the search
// text to the notice, against cat of the file; the exports for the web and
// for scripts against cat of the file too, both started straight (no shell)
// and writing to the same place: /dev/null, or a new file, taking turns in
// rounds (an export's figure is the median of its time over cat's in the same
// round). Figures only.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Seconds a program takes, started without a shell, its standard output on
// `out` (made anew); negative when it fails.
double Spawned(const std::vector<std::string>& args, const char* out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  double start = Now();
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (failed != 0 || waitpid(pid, &status, 0) != pid) return -1;
  double took = Now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// A program to time: its arguments, where its standard output goes, and a
// file removed before each run (or none).
struct Run {
  std::vector<std::string> args;
  std::string out;
  std::string fresh;
};

// Each run's times over many rounds (times[run][round]), the runs taking turns
// within a round, so that what else the machine does falls on each alike.
// Empty when one fails.
using Times = std::vector<std::vector<double>>;
Times InTurn(const std::vector<Run>& runs, int rounds) {
  Times times(runs.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < runs.size(); ++i) {
      if (!runs[i].fresh.empty()) std::remove(runs[i].fresh.c_str());
      double t = Spawned(runs[i].args, runs[i].out.c_str());
      if (t < 0) return {};
      times[i].push_back(t);
    }
  }
  return times;
}

double Best(const std::vector<double>& t) { return *std::min_element(t.begin(), t.end()); }

// Run i against run 0: the median of their ratios round by round. The
// machine's speed drifts over a whole benchmark, but hardly within a round.
double PairedRatio(const Times& times, size_t i) {
  std::vector<double> ratios;
  for (size_t r = 0; r < times[i].size(); ++r) ratios.push_back(times[i][r] / times[0][r]);
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

// A figure: its time, and that time as a multiple of the floor's (`ratio`).
void Row(const std::string& what, double seconds, double ratio, const char* anchor, double floor) {
  std::printf("%-60s %9.1f ms  %6.2f x %s (%.1f ms)\n", what.c_str(), seconds * 1e3, ratio, anchor,
              floor * 1e3);
}

// Run i of rounds against run 0 of them: its best time, and the paired ratio.
void PairedRow(const std::string& what, const Times& times, size_t i, const char* anchor) {
  Row(what, Best(times[i]), PairedRatio(times, i), anchor, Best(times[0]));
}

}  // namespace

int main() {
  TempDir dir;
  TempDirMake(&dir);
  // Started straight and taking turns, as the exports below are.
  const std::vector<Run> starts = {{{"true"}, "/dev/null", ""},
                                   {{SWAPOLA_BIN, "--version"}, "/dev/null", ""},
                                   {{SWSYSOP_BIN, "--version"}, "/dev/null", ""}};
  const Times startTimes = InTurn(starts, 200);
  if (startTimes.empty()) return 1;
  std::printf("each start: its best time, and the median of its time over true's round by round\n");
  PairedRow("start of swapola --version", startTimes, 1, "true");
  PairedRow("start of swsysop --version", startTimes, 2, "true");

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
  Row("unattended purge keeping every ad", purge, purge / copy, "cp + sync", copy);

  // The exports read the whole file as a listing does. Against cat, each
  // writes where cat writes: to /dev/null (standard output), and into a new
  // file (put in place under a hidden name, where cat writes straight). The
  // usual run from cron replaces the file of the run before, which a file
  // system may write out at once (ext4 does): shown apart.
  const std::string sysop = SWSYSOP_BIN;
  struct Export {
    const char* what;
    const char* format;
  } exports[] = {
      {"export of every ad as JSON Lines", "json"},
      {"export of every ad as a web page", "html"},
      {"export of the Atom feed of the newest 50", "atom"},
  };
  // The two kinds take turns apart: the files written by one round are
  // written out by the system while the next runs, and would slow whatever
  // runs then, cat to /dev/null as much as any.
  std::vector<Run> toNull = {{{"cat", ItemFileName}, "/dev/null", ""}};
  for (const Export& e : exports)
    toNull.push_back({{sysop, "--export", e.format, "-"}, "/dev/null", ""});
  std::vector<Run> toFile = {{{"cat", ItemFileName}, "copy.dat", "copy.dat"}};
  for (const Export& e : exports) {
    std::string file = std::string("ads.") + e.format;
    toFile.push_back({{sysop, "--export", e.format, file}, "/dev/null", file});
  }
  toFile.push_back({{sysop, "--export", "json", "ads.old"}, "/dev/null", ""});
  sync();
  const Times toNullTimes = InTurn(toNull, 100);
  sync();
  const Times toFileTimes = InTurn(toFile, 15);
  if (toNullTimes.empty() || toFileTimes.empty()) return 1;
  std::printf(
      "cat of the item file: to /dev/null %.1f ms, into a new file %.1f ms (best of their "
      "rounds)\n",
      Best(toNullTimes[0]) * 1e3, Best(toFileTimes[0]) * 1e3);
  std::printf("each export: its best time, and the median of its time over cat's round by round\n");
  size_t at = 1;
  for (const Export& e : exports)
    PairedRow(std::string(e.what) + ", to /dev/null", toNullTimes, at++, "cat");
  at = 1;
  for (const Export& e : exports)
    PairedRow(std::string(e.what) + ", into a new file", toFileTimes, at++, "cat");
  PairedRow("export of every ad as JSON Lines, over the file before", toFileTimes, at, "cat");
  for (const char* file : {"copy.dat", "ads.json", "ads.html", "ads.atom", "ads.old"})
    std::remove(file);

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
  Row("door search matching none, Enter to notice", search, search / cat, "cat", cat);
  Stop(&p);
  TempDirRemove(&dir);
  return 0;
}
