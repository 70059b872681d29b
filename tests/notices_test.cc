// What the SysOp is told and the caller is not: notices written before there
// is a console, the system log of every visit and of unattended purges, a
// local visit nobody could type in, and names from the drop file that carry
// terminal controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

class Notices : public DoorProgramTest {
 protected:
  std::string LogPath() { return dir.path + "/test.log"; }
  std::string Log() { return ReadBytes(LogPath()); }
  // The environment of a run whose system log the test reads, on a clock ten
  // times as fast (the notices' pauses).
  std::vector<std::string> Env(const std::vector<std::string>& more = {}) {
    return Plus(Plus(SyslogEnv(LogPath()), FakeTimeEnv("+0 x10")), more);
  }
};

TEST_F(Notices, StartNoticesNeverReachACallerOnStandardError) {
  // BBS software that hands the door one socket for all three descriptors.
  struct Row {
    const char* name;
    bool config;
    bool dropFile;
    const char* logged;
  } rows[] = {
      {"no configuration file", false, false,
       "swapola: Error!  Couldn't find the configuration file: swapola.cfg"},
      {"no drop file", true, false, "swapola: Could not find /DORINFO1.DEF.  Exiting back to BBS!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::remove((dir.path + "/swapola.cfg").c_str());
    std::remove((dir.path + "/DORINFO1.DEF").c_str());
    std::remove(LogPath().c_str());
    WriteDoorSetup(dir.path, visit);
    if (!r.config) std::remove((dir.path + "/swapola.cfg").c_str());
    if (!r.dropFile) std::remove((dir.path + "/DORINFO1.DEF").c_str());
    StartDoorOnOneSocket(&door, dir.path, Env());
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(1, door.exitStatus);
    EXPECT_EQ("", door.callerBytes);
    // The drop file's path, as it was looked for, in the log.
    std::string logged = r.logged;
    if (r.config && !r.dropFile) logged.insert(logged.find("/DORINFO1.DEF"), dir.path);
    EXPECT_NE(std::string::npos, Log().find(logged)) << Log();
  }
}

TEST_F(Notices, StartNoticeGoesToStandardErrorApartFromTheLine) {
  WriteDoorSetup(dir.path, visit);
  std::remove((dir.path + "/DORINFO1.DEF").c_str());
  StartDoor(&door, dir.path, Env({"FOSSIL_CONSOLE=none"}));
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(1, door.exitStatus);
  EXPECT_EQ("", door.callerBytes);
  EXPECT_NE(std::string::npos,
            door.errBytes.find("Could not find Dorinfo1.def.  Exiting back to BBS!\n"))
      << door.errBytes;
  EXPECT_NE(std::string::npos, Log().find("swapola: Could not find " + dir.path + "/DORINFO1.DEF."))
      << Log();
}

TEST_F(Notices, LocalVisitWithoutAConsoleEndsAtOnce) {
  visit.comPort = "COM0";
  WriteDoorSetup(dir.path, visit);
  StartDoor(&door, dir.path, Env({"FOSSIL_CONSOLE=none"}));
  ASSERT_TRUE(WaitExit(&door, 5000)) << "the node is held";
  EXPECT_EQ(5, door.exitStatus);
  EXPECT_EQ("", door.callerBytes);
  EXPECT_NE(std::string::npos, door.errBytes.find("A local visit needs the SysOp's console"))
      << door.errBytes;
  EXPECT_NE(std::string::npos,
            Log().find("swapola: local visit of 'John Smith' not started: no console"))
      << Log();
}

TEST_F(Notices, EveryVisitBeginsAndEndsInTheSystemLog) {
  struct Row {
    const char* name;
    std::string minutes;
    std::string callerKeys;   // after the introduction
    std::string consoleKeys;  // at the main menu
    bool hangUp;
    const char* ended;
  } rows[] = {
      {"quit", "60", "q", "", false, "orderly"},
      {"F8", "60", "", "\x1b[19~", false, "sent back by the SysOp (F8)"},
      {"hang-up", "60", "", "", true, "carrier lost"},
      {"no time", "0", "", "", false, "out of time"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::remove(LogPath().c_str());
    visit.minutes = r.minutes;
    Start(Env());
    if (r.minutes != "0") {
      ASSERT_TRUE(WaitCaller(&door, PressEnter));
      SendCaller(&door, "\r");
      ASSERT_TRUE(WaitCaller(&door, MenuFooter));
      SendCaller(&door, r.callerKeys);
      SendConsole(&door, r.consoleKeys);
      if (r.hangUp) HangUp(&door);
    }
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(r.hangUp ? 2 : 0, door.exitStatus);
    EXPECT_NE(std::string::npos, Log().find("swapola: visit of 'John Smith' began: drop files in " +
                                            dir.path + ", COM1\n"))
        << Log();
    EXPECT_NE(std::string::npos,
              Log().find(std::string("swapola: visit of 'John Smith' ended: ") + r.ended + "\n"))
        << Log();
    Stop(&door);
  }
}

TEST_F(Notices, UnattendedPurgesAndTheirFailuresAreLogged) {
  WriteBytes("Swapola.Dat",
             ItemBytes("Al", "01-01-1991", "old") + ItemBytes("Bo", "01-14-1991", "new"));
  std::vector<std::string> env = Plus(SyslogEnv(LogPath()), FakeTimeEnv("@1991-01-15 12:00:00"));
  PipedRun run = RunSysopPiped({"/D", "7"}, env);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_NE(std::string::npos,
            Log().find("swsysop: unattended purge of ads 7 days old or older: 1 of 2 removed\n"))
      << Log();
  std::remove("Swapola.Dat");
  run = RunSysopPiped({"/P", "01-15-1991"}, env);
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, Log().find("swsysop: Swapola.Dat: No such file or directory\n"))
      << Log();
}

TEST_F(Notices, DropFileNamesAndBbsNameKeepNoTerminalControls) {
  // A title-setting OSC and an alternate-screen switch in the caller's names,
  // a clear in the BBS name.
  visit.callerFirst = "JO\x1b]0;owned\x07HN";
  visit.callerLast = "SM\x1b[?1049hITH";
  visit.bbsName = "Nimbu\x1b[2Jlon";
  Start(FakeTimeEnv("+0 x10"));
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  EXPECT_TRUE(WaitCaller(&door, "Welcome, Jo]0;ownedhn, to Nimbu[2Jlon's Trading Post."))
      << EmulatorText(door.caller);
  SendCaller(&door, "pLamp\r\r\r\r\ry");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  SendCaller(&door, "q");
  ASSERT_TRUE(WaitExit(&door));
  std::string ad = ItemFileBytes();
  ASSERT_EQ(367u, ad.size());
  EXPECT_EQ(Field("Jo]0;ownedhn Sm[?1049hith", 35), ad.substr(0, 35));
  EXPECT_EQ(std::string::npos, door.callerBytes.find("\x1b]"));
  EXPECT_EQ(std::string::npos, door.callerBytes.find("\x1b[?1049h"));
  EXPECT_EQ(std::string::npos, door.callerBytes.find("Nimbu\x1b"));
}

TEST_F(Notices, LogLinesKeepNoControlCodes) {
  // A CSI as the one byte 0x9B and as UTF-8, a CP437 letter from C1's range
  // (0x85), one above it (0xA4) and UTF-8 that is no control (both kept).
  visit.callerLast = "MU\x9b\x85\xa4OZ\xc2\x9b\xc3\xa9";
  std::remove(LogPath().c_str());
  Start(Env());
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  HangUp(&door);
  ASSERT_TRUE(WaitExit(&door));
  std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("visit of 'John Mu\xa4oz\xc3\xa9' began")) << log;
  EXPECT_NE(std::string::npos, log.find("visit of 'John Mu\xa4oz\xc3\xa9' ended: carrier lost"))
      << log;
  for (char c : log) {
    unsigned char u = static_cast<unsigned char>(c);
    EXPECT_FALSE(u >= 0x80 && u <= 0x9F) << testing::PrintToString(log);
    EXPECT_FALSE(u < 32 && c != '\n') << testing::PrintToString(log);
  }
}

}  // namespace
