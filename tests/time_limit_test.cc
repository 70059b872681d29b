// The caller's time limit on the clock the test sets: kept while the caller
// only moves the lightbar or sends keys no screen takes, faster than the door
// reads them too, in a local visit as well, and across every midnight at the
// cost of the minutes that passed.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::string Warning = "****** WARNING: You only have 2 minutes remaining! ******";
const std::string Sorry = "****** SORRY!!  But you are out of time!! ******";

class TimeLimit : public DoorProgramTest {
 protected:
  std::string clockFile;

  void SetUp() override {
    DoorProgramTest::SetUp();
    clockFile = dir.path + "/clock";
  }

  // The door's clock stands at `when` ("YYYY-MM-DD hh:mm:ss") until set again:
  // libfaketime reads the file at every reading of the clock.
  void SetClock(const std::string& when) {
    WriteBytes(clockFile + ".new", when + "\n");
    ASSERT_EQ(0, rename((clockFile + ".new").c_str(), clockFile.c_str()));
  }

  // A local visit's caller is the console.
  bool Local() { return visit.comPort == "COM0"; }
  void Send(const std::string& keys) {
    if (Local()) {
      SendConsole(&door, keys);
    } else {
      SendCaller(&door, keys);
    }
  }
  bool WaitScreen(const std::string& text, int ms = 5000) {
    return Local() ? WaitConsole(&door, text, ms) : WaitCaller(&door, text, ms);
  }

  void StartAt(const std::string& when, const std::string& minutes) {
    ASSERT_NO_FATAL_FAILURE(SetClock(when));
    std::vector<std::string> env;
    for (const std::string& e : FakeTimeEnv("")) {
      if (e.rfind("FAKETIME=", 0) != 0) env.push_back(e);
    }
    env.push_back("FAKETIME_TIMESTAMP_FILE=" + clockFile);
    visit.minutes = minutes;
    Start(env);
    ASSERT_TRUE(WaitScreen(PressEnter)) << EmulatorText(door.caller);
    Send("\r");
    ASSERT_TRUE(WaitScreen(MenuFooter)) << EmulatorText(door.caller);
  }

  // The clock moved to `when`, then one key: the time field shows `left`.
  void KeyAt(const std::string& when, const std::string& key, int left) {
    ASSERT_NO_FATAL_FAILURE(SetClock(when));
    Send(key);
    // Four characters: a number of four digits has no blank before it.
    std::string number = std::to_string(left);
    std::string field = number.size() < 4 ? " Time left: " + number + " " : " Time left:" + number;
    EXPECT_TRUE(WaitConsole(&door, field)) << when << "\n" << EmulatorText(door.console);
  }
};

TEST_F(TimeLimit, KeptWhileTheCallerOnlySendsKeys) {
  const struct {
    const char* name;
    std::string to;       // keys from the menu to the wait
    std::string awaited;  // the screen of that wait
    std::string key;      // sent again and again there
  } rows[] = {
      {"moving the lightbar", "", MenuFooter, "2"},
      {"a key the menu ignores", "", MenuFooter, "x"},
      {"NULs at a prompt", "p", "Name of Item [58]: ", std::string(1, '\0')},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NO_FATAL_FAILURE(StartAt("2025-03-02 10:00:00", "3"));
    SendCaller(&door, r.to);
    ASSERT_TRUE(WaitCaller(&door, r.awaited));
    ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-02 10:00:29", r.key, 3));
    EXPECT_EQ(0u, Count(door.callerBytes, Warning));
    // The rounded minute changes at half past: the warning at 2 minutes.
    ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-02 10:00:31", r.key, 2));
    ASSERT_TRUE(WaitCallerGone(&door, Warning));
    EXPECT_EQ(1u, Count(door.callerBytes, Warning));
    ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-02 10:01:31", r.key, 1));
    ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-02 10:02:29", r.key, 1));
    Pump(&door, 300);
    EXPECT_EQ(std::string::npos, door.callerBytes.find(Sorry));
    // No time left: the visit ends on the minute, as after a line end.
    ASSERT_NO_FATAL_FAILURE(SetClock("2025-03-02 10:02:31"));
    SendCaller(&door, r.key);
    ASSERT_TRUE(WaitCaller(&door, " Returning to Nimbulon BBS .....", 10000))
        << EmulatorText(door.caller);
    EXPECT_NE(std::string::npos, door.callerBytes.find("\r\n" + std::string(9, ' ') + Sorry));
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_EQ(1u, Count(door.callerBytes, Warning));
    EXPECT_EQ("", SanitizerReport(door));
  }
}

// The time runs out as the SysOp opens a chat: the chat's first time update
// (as the console's cursor mark is cleared) shows the warning before the
// greeting, which then stands in its own green. Whole minutes fall only as
// the rounded minute changes, and the key wait counts them first: 2.8
// minutes fall to 2 a third of a minute in, which only the chat counts.
TEST_F(TimeLimit, WarningShowsAsAChatStarts) {
  ASSERT_NO_FATAL_FAILURE(StartAt("2025-03-02 10:00:00", "2.8"));
  ASSERT_NO_FATAL_FAILURE(SetClock("2025-03-02 10:00:20"));
  size_t before = door.callerBytes.size();
  SendConsole(&door, "\x1b[21~");  // F10
  const std::string greeting = "Hi John, this is Sam ... ";
  ASSERT_TRUE(WaitCaller(&door, greeting)) << EmulatorText(door.caller);
  std::string sent = door.callerBytes.substr(before);
  EXPECT_EQ(1u, Count(sent, Warning));
  EXPECT_LT(sent.find(Warning), sent.find(greeting));
  EXPECT_EQ(std::string::npos, EmulatorText(door.caller).find(Warning));  // erased again
  int row = 0, col = 0, fg = 0, bg = 0;
  ASSERT_TRUE(EmulatorFind(door.caller, greeting, &row, &col));
  EmulatorCellColor(door.caller, row, col, &fg, &bg);
  EXPECT_EQ(10, fg) << "the greeting is not in HiGreen";
  // F8: a lone Escape would be told on the door's clock, which stands here.
  SendConsole(&door, "\x1b[19~");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

// No key at all, on a running clock: the wait wakes on the minute by itself,
// shows the warning, and ends the visit out of time at half past the second
// minute, before the inactivity limit that would come on the same wake. A
// local visit, whose keys are the console's, keeps the time too.
TEST_F(TimeLimit, WaitWithoutKeysKeepsTheTimeItself) {
  for (const char* port : {"COM1", "COM0"}) {
    SCOPED_TRACE(port);
    visit.comPort = port;
    visit.minutes = "3";
    Start(FakeTimeEnv("@2025-03-02 10:00:00 x30"));
    ASSERT_TRUE(WaitScreen(PressEnter)) << EmulatorText(door.console);
    Send("\r");
    ASSERT_TRUE(WaitScreen(MenuFooter));
    ASSERT_TRUE(WaitScreen(" Returning to Nimbulon BBS .....", 20000))
        << EmulatorText(door.console);
    // The console's terminal gets only the cells that change: word by word.
    const std::string& seen = Local() ? door.consoleBytes : door.callerBytes;
    EXPECT_EQ(1u, Count(seen, "WARNING:"));
    EXPECT_NE(std::string::npos, seen.find("SORRY!!"));
    EXPECT_EQ(std::string::npos, seen.find("INACTIVITY"));
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    Stop(&door);
  }
}

// Keys no screen takes, sent faster than the door reads them: the time left
// still falls at each change of the rounded minute, and the visit ends out
// of time.
TEST_F(TimeLimit, KeptUnderAFloodOfKeys) {
  ASSERT_NO_FATAL_FAILURE(StartAt("2025-03-02 10:00:00", "3"));
  auto floodUntil = [this](const std::string& text) {
    for (long long end = NowMs() + 15000; NowMs() < end;) {
      Pump(&door, 0);
      if (door.callerBytes.find(text) != std::string::npos) return true;
      SendCaller(&door, std::string(4096, 'x'));
    }
    return false;
  };
  ASSERT_NO_FATAL_FAILURE(SetClock("2025-03-02 10:00:31"));
  ASSERT_TRUE(floodUntil(Warning)) << EmulatorText(door.console);
  ASSERT_NO_FATAL_FAILURE(SetClock("2025-03-02 10:02:31"));
  ASSERT_TRUE(floodUntil(Sorry)) << EmulatorText(door.console);
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

// A visit of days (a local one: no inactivity limit while the days pass):
// the second midnight costs its minutes as the first did.
TEST_F(TimeLimit, EveryMidnightOfALongVisitCostsItsMinutes) {
  visit.comPort = "COM0";
  ASSERT_NO_FATAL_FAILURE(StartAt("2025-03-02 23:57:50", "3000"));
  EXPECT_TRUE(WaitConsole(&door, " Time left:3000"));
  ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-03 00:06:00", "2", 2992));
  ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-03 23:57:50", "2", 1560));
  ASSERT_NO_FATAL_FAILURE(KeyAt("2025-03-04 00:06:00", "2", 1552));
  Send("q");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

TEST_F(TimeLimit, MidnightCostsTheMinutesThatPassed) {
  const struct {
    const char* start;
    const char* later;
    int left;
  } rows[] = {
      {"2025-03-02 12:57:50", "2025-03-02 13:06:00", 22},
      {"2025-03-02 23:57:50", "2025-03-03 00:06:00", 22},
      {"2025-03-02 23:59:45", "2025-03-03 00:00:10", 30},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.start);
    ASSERT_NO_FATAL_FAILURE(StartAt(r.start, "30"));
    EXPECT_TRUE(WaitConsole(&door, " Time left: 30 "));
    // Only the lightbar moves: no line end computes the time in between.
    ASSERT_NO_FATAL_FAILURE(KeyAt(r.later, "2", r.left));
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
  }
}

}  // namespace
