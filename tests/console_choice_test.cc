// Where the door takes the SysOp's console, and that a caller never reaches
// it: in a visit with a caller only the console FOSSIL_CONSOLE names, never
// the caller's line under another name; a local visit keeps its terminal and
// ends as on a lost carrier when that terminal goes away.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// The SysOp's keys as xterm sends them: shell, back to the BBS, screen, chat.
const std::string SysopKeys = "\x1b[15~\x1b[19~\x1b[20~\x1b[21~";
// What the console alone would show: its status rows, a shell's and a chat's notes.
const char* const ConsoleOnly[] = {"Time left", "F5=Dos Shell", "Shelled to DOS", "this is Sam",
                                   "Chat mode"};

std::string Flood() {
  std::string keys;
  while (keys.size() <= 70 * 1024) keys += SysopKeys;
  return keys;
}

class ConsoleChoice : public DoorProgramTest {
 protected:
  int master = -1, slave = -1;
  std::string terminal;  // the path of the terminal the door runs in

  void SetUp() override {
    DoorProgramTest::SetUp();
    char name[256] = {};
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, &ws));
    terminal = name;
    // A shell that leaves a mark: F5 must never run it.
    WriteBytes(dir.path + "/shell.sh", "#!/bin/sh\necho ran >" + Marker() + "\n");
    chmod((dir.path + "/shell.sh").c_str(), 0755);
  }

  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    DoorProgramTest::TearDown();
  }

  // `spec` with "TTY" standing for the terminal's path.
  std::string Named(const std::string& spec) { return spec == "TTY" ? terminal : spec; }

  std::string Marker() { return dir.path + "/shell-ran"; }
  std::string LogPath() { return dir.path + "/test.log"; }

  std::vector<std::string> Env(const std::vector<std::string>& more) {
    return Plus(Plus(Plus(SyslogEnv(LogPath()), FakeTimeEnv("@1991-01-15 12:00:00 x10")),
                     {"SHELL=" + dir.path + "/shell.sh"}),
                more);
  }

  // The configuration names DOOR32.SYS, which names the caller's line by `handle`.
  void WriteDoor32(const std::string& commType, const std::string& handle) {
    WriteBytes(dir.path + "/swapola.cfg",
               dir.path + "\r\nNimbulon BBS\r\n\r\nSam Sysop\r\n\r\nDOOR32\r\n");
    std::string lines;
    for (const std::string& l :
         {commType, handle, std::string("38400"), std::string("BBS 1.0"), std::string("7"),
          std::string("JOHN SMITH"), std::string("js"), std::string("30"), std::string("45"),
          std::string("1"), std::string("1")}) {
      lines += l + "\r\n";
    }
    WriteBytes(dir.path + "/DOOR32.SYS", lines);
  }

  // Every byte the caller is sent, whichever way it reaches them.
  std::string CallerGets() { return door.callerBytes + door.consoleBytes; }

  // The SysOp's keys and a flood of them have changed nothing: the visit
  // goes on at the menu, no shell ran, nothing of the console reached the
  // caller, and the caller still ends the visit as they would.
  void ExpectNothingChanged(void (*send)(Program*, const std::string&)) {
    send(&door, SysopKeys);
    Pump(&door, 600);
    send(&door, Flood());
    Pump(&door, 1500);
    EXPECT_LT(door.exitStatus, 0) << "the visit ended";
    EXPECT_FALSE(FileThere(Marker())) << "the shell ran";
    for (const char* text : ConsoleOnly)
      EXPECT_EQ(std::string::npos, CallerGets().find(text)) << text;
    send(&door, "q");
    ASSERT_TRUE(WaitExit(&door, 30000));
    EXPECT_EQ(0, door.exitStatus);
    std::string log = ReadBytes(LogPath());
    EXPECT_NE(std::string::npos, log.find("visit of 'John Smith' ended: orderly")) << log;
    EXPECT_FALSE(FileThere(Marker())) << "the shell ran";
  }
};

TEST_F(ConsoleChoice, TerminalAHostRelaysIsNoConsoleForTheSocketLine) {
  // The door runs in a terminal the host relays to the caller, and DOOR32.SYS
  // names the caller's socket: the caller's keys arrive both ways.
  WriteDoor32("2", "3");
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);  // the host relays bytes as they are
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
  StartDoorInTerminal(&door, dir.path, master, slave, Env({}), sv[1], 3);
  master = slave = -1;  // the harness's now
  AttachCaller(&door, sv[0]);
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
  auto both = [](Program* p, const std::string& keys) {
    // Nobody reads that terminal: it takes what fits, the line takes all.
    ssize_t n = write(p->consoleFd, keys.data(), keys.size());
    (void)n;
    SendCaller(p, keys);
  };
  ASSERT_NO_FATAL_FAILURE(ExpectNothingChanged(both));
  // The door has no console: it wrote nothing on that terminal.
  EXPECT_TRUE(door.consoleBytes.empty()) << door.consoleBytes.size() << " bytes";
}

TEST_F(ConsoleChoice, LineThatIsTheTerminalTheDoorRunsInIsNoConsole) {
  struct Row {
    const char* name;
    bool door32;  // the line from DOOR32.SYS, handle 0
    std::string line, console;
  } rows[] = {
      {"fd:0", false, "fd:0", ""},
      {"DOOR32.SYS handle 0", true, "", ""},
      {"its device path", false, "TTY", ""},
      {"and the console named by its path", false, "fd:0", "TTY"},
      {"and the console named /dev/tty", false, "TTY", "/dev/tty"},
      {"and the console named /proc/self/fd/0", false, "stdio", "/proc/self/fd/0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::remove(LogPath().c_str());
    std::remove(Marker().c_str());
    WriteDoorSetup(dir.path, visit);
    if (r.door32) WriteDoor32("1", "0");
    if (master < 0) {
      char name[256] = {};
      ASSERT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
      terminal = name;
    }
    const std::string console = Named(r.console);
    std::vector<std::string> env = {"FOSSIL_LINE=" + Named(r.line), "FOSSIL_CONSOLE=" + console};
    StartDoorInTerminal(&door, dir.path, master, slave, Env(env));
    master = slave = -1;  // the harness's now
    // The caller's screen is that terminal's.
    ASSERT_TRUE(WaitConsole(&door, PressEnter)) << EmulatorText(door.console);
    SendConsole(&door, "\r");
    ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
    ASSERT_NO_FATAL_FAILURE(ExpectNothingChanged(SendConsole));
    if (!console.empty()) {
      // Refused with a notice for the SysOp, which the caller does not see.
      std::string log = ReadBytes(LogPath());
      EXPECT_NE(std::string::npos,
                log.find("FOSSIL_CONSOLE " + console + ": the caller's line, not a console"))
          << log;
      EXPECT_EQ(std::string::npos, CallerGets().find("FOSSIL_CONSOLE"));
    }
    Stop(&door);
  }
}

TEST_F(ConsoleChoice, TerminalTheLineWritesToIsNoConsole) {
  // The caller's keys come on a pipe, the caller's screen is the terminal:
  // its name is the line's as much as the pipe is.
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  WriteDoorSetup(dir.path, visit);
  StartDoorWithOutputOn(&door, dir.path, master, slave, Env({"FOSSIL_CONSOLE=" + terminal}));
  master = slave = -1;  // the harness's now
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
  auto both = [](Program* p, const std::string& keys) {
    // Typed on the terminal, which nobody reads: it takes what fits.
    ssize_t n = write(p->callerOut, keys.data(), keys.size());
    (void)n;
    SendCaller(p, keys);
  };
  ASSERT_NO_FATAL_FAILURE(ExpectNothingChanged(both));
  std::string log = ReadBytes(LogPath());
  EXPECT_NE(std::string::npos,
            log.find("FOSSIL_CONSOLE " + terminal + ": the caller's line, not a console"))
      << log;
}

TEST_F(ConsoleChoice, LocalVisitWhoseConsoleGoesAwayEndsAsCarrierLost) {
  visit.comPort = "COM0";
  WriteDoorSetup(dir.path, visit);
  StartDoor(&door, dir.path, Env({}));
  ASSERT_TRUE(WaitConsole(&door, PressEnter)) << EmulatorText(door.console);
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
  // The console's terminal closes (its window shut, its connection gone).
  close(door.consoleFd);
  close(door.consoleSlave);
  door.consoleFd = door.consoleSlave = -1;
  ASSERT_TRUE(WaitExit(&door, 10000));
  EXPECT_EQ(2, door.exitStatus);
  std::string log = ReadBytes(LogPath());
  EXPECT_NE(std::string::npos, log.find("swapola: visit of 'John Smith' ended: carrier lost\n"))
      << log;
}

}  // namespace
