// The files the SysOp and the BBS name by a path (the drop files, the log
// file, the export's page and the item file it reads) as a hostile local user
// or caller leaves them: links planted in a directory every user may write,
// named pipes, devices, files that never end, a caller's name made to run
// where a log line is pasted, and a flood while the door asks the caller's
// terminal what it shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fake/other_user_test.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// The memory the sanitizers take comes on top of a program's own, alike in
// every run: a bound on what a hostile file adds is a bound on the growth
// over an ordinary run of the same program, the program's own peak (the peak
// shim's). Read whole, a DOOR32.SYS of empty lines took hundreds of
// megabytes, as did a flood during the probe.
constexpr long DoorGrowthKb = 16 * 1024;

// Writes `bytes` into `fd` from a child process, as fast as the reader
// takes them; returns the child, which exits 0 once all are written.
pid_t WriteFromChild(int fd, const std::string& bytes) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 10000) <= 0) _exit(1);
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      _exit(1);
    }
  }
  _exit(0);
}

class NamedFiles : public DoorProgramTest {
 protected:
  std::string Path(const std::string& name) { return dir.path + "/" + name; }

  // swapola.cfg for drop files of `type` (DORINFO, DOOR32, DOORSYS) in `dropDir`.
  void WriteConfig(const std::string& type, const std::string& dropDir) {
    WriteBytes(Path("swapola.cfg"), DosLines({dropDir, "Nimbulon BBS", "", "Sam Sysop", "", type}));
  }

  // Every run's environment: a fixed day, the system log in the file Log()
  // reads, the largest resident memory in the file Peak() reads.
  std::vector<std::string> Env() {
    return Plus(Plus(Clock, SyslogEnv(Path("syslog"))), PeakMemoryEnv(Path("peak")));
  }
  std::string Log() { return ReadBytes(Path("syslog")); }
  long Peak() { return PeakMemoryKb(Path("peak")); }

  // Starts the door afresh with `args`, the log and the figure of any run
  // before gone.
  void StartWith(const std::vector<std::string>& args) {
    Stop(&door);
    for (const char* name : {"syslog", "peak"}) fs::remove(Path(name));
    StartDoorWithArgs(&door, dir.path, args, Env());
  }
  // StartWith, then the door's end.
  bool StartAndEnd(const std::vector<std::string>& args = {"swapola.cfg"}) {
    StartWith(args);
    return WaitExit(&door);
  }
  // swsysop as cron runs it, as StartWith starts the door.
  PipedRun Sysop(const std::vector<std::string>& args) {
    for (const char* name : {"syslog", "peak"}) fs::remove(Path(name));
    return RunSysopPiped(args, Env());
  }
};

// Root runs the programs; nobody plants links in a sticky and in an open
// directory every user may write, each leading to a file of root's alone.
// Every file the programs would read or write through such a link is
// refused, the file it leads to left as it was; the directory owner's own
// link there is followed.
TEST_F(NamedFiles, LinksAnotherUserPlantedAreNotFollowed) {
  if (!OtherUserIsNobody()) GTEST_SKIP() << "planting links as another user needs root";
  ASSERT_EQ(0, chmod(dir.path.c_str(), 0755));
  const std::string secret = Path("private/secret");
  fs::create_directory(Path("private"));
  ASSERT_EQ(0, chmod(Path("private").c_str(), 0700));
  const std::string secretText = "export PS1='root$ '\n";
  WriteBytes(secret, secretText);
  ASSERT_EQ(0, chmod(secret.c_str(), 0600));
  WriteBytes(Path("Swapola.Dat"), ItemBytes("JOHN SMITH", "01-15-1991", "Bike"));
  fs::create_directory(Path("good"));
  WriteBytes(Path("good/DOOR32.SYS"), Door32Bytes("2", "-1"));
  WriteBytes(Path("good/DOOR.SYS"), DoorSysBytes());
  WriteDoorSetup(Path("good"), visit);

  // Each file named by a path: the name of the link, where the directory
  // owner's own link leads, and a run through it. `refused` says whether
  // the run refused the link (and how it told), `followed` whether the
  // owner's link took.
  struct Kind {
    const char* link;
    std::string good;
    std::function<bool(const std::string& where)> refused;
    std::function<bool(const std::string& where)> followed;
  };
  auto drop = [&](const char* type) {
    return [this, type](const std::string& where) {
      WriteConfig(type, where);
      return StartAndEnd() && door.exitStatus == 1 &&
             Log().find("a link made by another user; not followed") != std::string::npos;
    };
  };
  auto visits = [&](const char* type) {
    return [this, type](const std::string& where) {
      WriteConfig(type, where);
      StartWith({"swapola.cfg"});
      return WaitCaller(&door, PressEnter);
    };
  };
  Kind kinds[] = {
      {"DOOR32.SYS", Path("good/DOOR32.SYS"), drop("DOOR32"), visits("DOOR32")},
      {"DOOR.SYS", Path("good/DOOR.SYS"), drop("DOORSYS"), visits("DOORSYS")},
      // The reason of a DORINFO1.DEF not read goes to the log; the notice
      // is the file's own.
      {"DORINFO1.DEF", Path("good/DORINFO1.DEF"),
       [&](const std::string& where) {
         WriteConfig("DORINFO", where);
         return StartAndEnd() && door.exitStatus == 1 &&
                Log().find("DORINFO1.DEF.  Exiting back to BBS! (") != std::string::npos &&
                Log().find("a link made by another user; not followed)") != std::string::npos;
       },
       visits("DORINFO")},
      // The visit goes on, with the system log only.
      {"door.log", Path("logs/door.log"),
       [&](const std::string& where) {
         WriteConfig("DORINFO", Path("good"));
         StartWith({"swapola.cfg", "--log", where + "/door.log"});
         return WaitCaller(&door, PressEnter) &&
                Log().find("not followed: the system log only") != std::string::npos;
       },
       [&](const std::string& where) {
         WriteConfig("DORINFO", Path("good"));
         StartWith({"swapola.cfg", "--log", where + "/door.log"});
         return WaitCaller(&door, PressEnter) &&
                ReadBytes(Path("logs/door.log")).find("visit of 'John Smith' began") !=
                    std::string::npos;
       }},
      {"ads.html", Path("www/ads.html"),
       [&](const std::string& where) {
         PipedRun run = Sysop({"--export", "html", where + "/ads.html"});
         return run.status == 1 && run.err.find(
                                       "ads.html: a link made by another user; "
                                       "not followed") != std::string::npos;
       },
       [&](const std::string& where) {
         PipedRun run = Sysop({"--export", "html", where + "/ads.html"});
         return run.status == 0 &&
                ReadBytes(Path("www/ads.html")).find("Bike") != std::string::npos;
       }},
  };
  fs::create_directory(Path("logs"));
  fs::create_directory(Path("www"));
  struct Row {
    const char* name;
    mode_t mode;
  } rows[] = {{"sticky", 01777}, {"open", 0777}};
  for (const Row& row : rows) {
    const std::string where = Path(row.name);
    fs::create_directory(where);
    ASSERT_EQ(0, chmod(where.c_str(), row.mode));
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(row.name) + "/" + kind.link);
      for (const auto& e : fs::directory_iterator(where)) fs::remove(e.path());
      const std::string link = where + "/" + kind.link;
      ASSERT_EQ("", AsOtherUser([&]() -> std::string {
                  return symlink(secret.c_str(), link.c_str()) == 0 ? "" : strerror(errno);
                }));
      EXPECT_TRUE(kind.refused(where)) << Log() << EndReport(door);
      EXPECT_EQ(secretText, ReadBytes(secret));
      struct stat st;
      ASSERT_EQ(0, stat(secret.c_str(), &st));
      EXPECT_EQ(0600u, st.st_mode & 07777);
      EXPECT_EQ(1, std::distance(fs::directory_iterator(Path("private")), {}));
      EXPECT_TRUE(fs::is_symlink(link));

      fs::remove(link);
      fs::create_symlink(kind.good, link);
      EXPECT_TRUE(kind.followed(where)) << Log() << EndReport(door);
      EXPECT_TRUE(fs::is_symlink(link));
      Stop(&door);
    }
  }
}

// A named pipe, a link to an endless device and a file of megabytes of empty
// lines, each as the log file, DOOR32.SYS and DOOR.SYS: refused at once,
// none of them read beyond a drop file's bound. The log's refusal is a
// notice, and the visit goes on.
TEST_F(NamedFiles, WhatIsNoDropFileIsRefusedAtOnce) {
  WriteDoorSetup(dir.path, visit);
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  StartWith({"swapola.cfg", "--log", Path("fifo")});
  EXPECT_TRUE(WaitCaller(&door, PressEnter)) << EndReport(door);
  EXPECT_NE(std::string::npos, Log().find("fifo: Is a named pipe: the system log only")) << Log();

  // How much a door refusing a drop file that is missing takes.
  WriteConfig("DOOR32", dir.path);
  fs::remove(Path("DORINFO1.DEF"));
  ASSERT_TRUE(StartAndEnd());
  ASSERT_EQ(1, door.exitStatus);
  const long ordinaryKb = Peak();
  ASSERT_GT(ordinaryKb, 0);

  const std::string endless(10 * 1024 * 1024, '\n');
  struct Row {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* says;
  } rows[] = {
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0600)); },
       "Is a named pipe"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "Is a device"},
      {"10 MB of empty lines", [&](const std::string& p) { WriteBytes(p, endless); },
       "longer than 65536 bytes"},
  };
  for (const Row& row : rows) {
    for (const char* type : {"DOOR32", "DOORSYS"}) {
      SCOPED_TRACE(std::string(row.name) + " as " + type);
      const std::string name = std::string(type) == "DOOR32" ? "DOOR32.SYS" : "DOOR.SYS";
      fs::remove(Path(name));
      row.make(Path(name));
      WriteConfig(type, dir.path);
      ASSERT_TRUE(StartAndEnd()) << "the door did not end";
      EXPECT_EQ(1, door.exitStatus);
      EXPECT_NE(std::string::npos, Log().find(name + ": " + row.says)) << Log();
      EXPECT_GT(Peak(), 0);
      EXPECT_LT(Peak(), ordinaryKb + DoorGrowthKb);
      EXPECT_FALSE(FileThere(Path("DORINFO1.DEF")));
      EXPECT_EQ("", door.callerBytes);
      fs::remove(Path(name));
    }
  }
}

// swsysop's export and unattended purge with an item file that is no file:
// each says what it is, and changes nothing.
TEST_F(NamedFiles, ItemFileThatIsNoFileIsNamedForWhatItIs) {
  struct Row {
    const char* name;
    std::function<void()> make;
    const char* says;
  } rows[] = {
      {"a named pipe", [&] { ASSERT_EQ(0, mkfifo(Path("Swapola.Dat").c_str(), 0600)); },
       "Swapola.Dat: Is a named pipe"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", Path("Swapola.Dat")); },
       "Swapola.Dat: Is a device"},
      {"a directory", [&] { fs::create_directory(Path("Swapola.Dat")); },
       "Swapola.Dat: Is a directory"},
  };
  for (const Row& row : rows) {
    fs::remove(Path("Swapola.Dat"));
    row.make();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export", "json", "ads.jsonl"}, {"/D", "30"}}) {
      SCOPED_TRACE(std::string(row.name) + ", " + args[0]);
      PipedRun run = Sysop(args);
      EXPECT_EQ(1, run.status);
      EXPECT_NE(std::string::npos, run.err.find(row.says)) << run.err;
      EXPECT_FALSE(FileThere(Path("ads.jsonl")));
    }
  }
  EXPECT_TRUE(fs::is_directory(Path("Swapola.Dat")));
}

// A caller whose name would run as commands where a line of the log is
// pasted into a shell: every line of the log file (made 0640 less the
// umask) runs as no command of the name's.
TEST_F(NamedFiles, LogLinesStayDataWherePasted) {
  fs::create_directory(Path("shell"));
  struct Row {
    const char* first;
    const char* last;
    const char* logged;
  } rows[] = {
      {"X;TOUCH", "PWNED;#", "visit of 'X;touch Pwned;#' began"},
      {"X';TOUCH", "PWNED;#'", "visit of 'X'\\'';touch Pwned;#'\\''' began"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first);
    fs::remove(Path("door.log"));
    visit.callerFirst = row.first;
    visit.callerLast = row.last;
    WriteDoorSetup(dir.path, visit);
    StartWith({"swapola.cfg", "--log", Path("door.log")});
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_NO_FATAL_FAILURE(QuitAtMenu());
    const std::string log = ReadBytes(Path("door.log"));
    EXPECT_NE(std::string::npos, log.find(row.logged)) << log;
    struct stat st;
    ASSERT_EQ(0, stat(Path("door.log").c_str(), &st));
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0640u & ~mask, st.st_mode & 07777);
    WriteBytes(Path("shell/lines"), log);
    RunShell("cd " + Path("shell") +
             " && while IFS= read -r line; do sh -c \"$line\"; done <lines " + ">/dev/null 2>&1");
    EXPECT_FALSE(FileThere(Path("shell/Pwned")));
  }
}

// 40 MB of keys while the door asks the caller's terminal what it shows,
// Enter and Q among them: none of it is obeyed, and the door's memory does
// not grow with it. Written by a child as fast as the door takes it, within
// the second the door waits for the terminal's answer.
TEST_F(NamedFiles, FloodDuringTheCharsetProbeIsNoKeys) {
  WriteDoorSetup(dir.path, visit);
  auto visitWith = [&](const std::string& flood) {
    // On the real clock: the door waits a second for the terminal's answer.
    Stop(&door);
    fs::remove(Path("peak"));
    StartDoor(&door, dir.path, Plus({"FOSSIL_CHARSET=auto"}, PeakMemoryEnv(Path("peak"))));
    for (int waited = 0; waited < 5000 && Count(door.callerBytes, "\x1b[6n") < 1; waited += 10)
      Pump(&door, 10);
    // The flood, then the terminal's answers: one column, then three (CP437).
    pid_t writer = WriteFromChild(door.callerIn, flood + "\x1b[1;1R");
    int status = -1;
    for (int waited = 0; waited < 10000 && waitpid(writer, &status, WNOHANG) != writer;
         waited += 10)
      Pump(&door, 10);
    ASSERT_EQ(0, status) << "the flood was not taken";
    for (int waited = 0; waited < 5000 && Count(door.callerBytes, "\x1b[6n") < 2; waited += 10)
      Pump(&door, 10);
    SendCaller(&door, "\x1b[1;4R");
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EndReport(door);
    Pump(&door, 300);
    ASSERT_LT(door.exitStatus, 0) << "the flood was obeyed";
    SendCaller(&door, "\r");
    QuitAtMenu();
  };
  visitWith("");
  const long ordinaryKb = Peak();
  ASSERT_GT(ordinaryKb, 0);
  std::string flood;
  flood.reserve(40 * 1024 * 1024);
  while (flood.size() < 40 * 1024 * 1024) flood += "\rq\r8\r2\rp\r";
  visitWith(flood);
  EXPECT_GT(Peak(), 0);
  EXPECT_LT(Peak(), ordinaryKb + DoorGrowthKb);
}

}  // namespace
