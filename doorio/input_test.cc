#include "doorio/input.h"

#include "doorio/test_fixture.h"
#include "platform/keys.h"

namespace {

using InputTest = DoorioTest;

TEST_F(InputTest, LineKeepsMaxCharactersAndDropsTheRestUnechoed) {
  GraphicsFlag = "0";
  CallerTypes("abc\r");
  std::string text;
  InputLine(&text, 2);
  EXPECT_EQ("ab", text);
  EXPECT_EQ("ab\r\n", FakeCallerReceived);
}

TEST_F(InputTest, LineKeyTable) {
  GraphicsFlag = "0";
  struct Row {
    std::string keys;
    std::string text;
    std::string sent;
  } rows[] = {
      {"\ba\r", "a", "a\r\n"},                   // BS on an empty text sends nothing
      {"ab\b\r", "a", "ab\b \b\r\n"},            // BS removes and erases
      {"a\tb\r", "a b", "a b\r\n"},              // TAB is a blank
      {"ab\x7f\r", "a", "ab\b \b\r\n"},          // DEL is Backspace
      {"\x7f\x01\x02\r", "", "\r\n"},            // unused keys store nothing
      {"a\x1b[31mb\r", "a[31mb", "a[31mb\r\n"},  // ESC and other control codes dropped
      {"\x03\x07\x0c\x1f\r", "", "\r\n"},
      {"\xff\x80\xc3\xa9x\r", "x", "x\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    FakeFossilReset();
    CallerTypes(r.keys);
    std::string text;
    InputLine(&text, 10);
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.sent, FakeCallerReceived);
  }
}

TEST_F(InputTest, CallerKeyComesBeforeConsoleKey) {
  CallerTypes("c");
  FakeConsoleKeys.push_back('s');
  EXPECT_EQ('c', DoorGetKey());
  EXPECT_EQ('s', DoorGetKey());
}

TEST_F(InputTest, F9DuringLineBlanksConsoleAndStoresNothing) {
  GraphicsFlag = "0";
  std::string text;
  FakeConsoleKeys.push_back(KeyF9);
  FakeConsoleKeys.push_back(KeyEnter);
  InputLine(&text, 5);
  EXPECT_EQ("", text);
  EXPECT_EQ(1, LocalScreenOff);
  EXPECT_EQ("\r\n", FakeCallerReceived);
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 24));
}

TEST_F(InputTest, LocalVisitReadsConsoleKeysWithWait) {
  ComPortText = "COM0";
  PortNumber = -1;
  FakeConsoleKeys.push_back(KeyEnter);
  EXPECT_EQ(13, DoorGetKey());
  EXPECT_TRUE(FakeFossilCallsOf(0x0C).empty());
  EXPECT_EQ(1u, FakeFossilCallsOf(0x0E).size());
  EXPECT_EQ(-1, FakeFossilCallsOf(0x0E)[0].port);
}

TEST_F(InputTest, WarningExactlyAtTwoAndOnlyOnce) {
  MinutesLeftText = "2";
  UpdateTimeLeft();
  EXPECT_EQ(1, WarningShown);
  std::string warning = "        ****** WARNING: You only have 2 minutes remaining! ******";
  EXPECT_EQ(warning, ArgsOf(0x01));
  EXPECT_EQ(0u, FakeCallerReceived.find("\x1b[s"));
  std::string erase;
  for (int i = 0; i < 65; ++i) erase += "\b \b";
  EXPECT_NE(std::string::npos, FakeCallerReceived.find("\x1b[0;1;31m\r\n\r\n" + warning + erase +
                                                       "\x1b[0;1;37m\x1b[u"));
  EXPECT_EQ(2.0, FakePausedSeconds);
  size_t sent = FakeCallerReceived.size();
  UpdateTimeLeft();
  EXPECT_EQ(sent, FakeCallerReceived.size());
}

TEST_F(InputTest, WarningPutsTheConsoleCursorBackWhereItBegan) {
  SendToConsole("\x1b[5;10H");
  MinutesLeftText = "2";
  UpdateTimeLeft();
  EXPECT_EQ(1, WarningShown);
  EXPECT_EQ(4, ConsoleScreen.cursorRow);  // row 5, column 10, as the caller's
  EXPECT_EQ(9, ConsoleScreen.cursorCol);
}

TEST_F(InputTest, ThreeToOneShowsNoWarning) {
  MinutesLeftText = "3";
  UpdateTimeLeft();
  EXPECT_EQ(3, TimeLeft);
  FakeClockAdvance(120);
  OutOfTimeShown = 1;  // so that 1 does not end the visit here
  UpdateTimeLeft();
  EXPECT_EQ(1, TimeLeft);
  EXPECT_EQ(0, WarningShown);
  EXPECT_TRUE(FakeFossilCallsOf(0x01).empty());
}

TEST_F(InputTest, TimeFieldOnRowTwentyFive) {
  MinutesLeftText = "45";
  SendToConsole("\x1b[3;7H");
  FakeConsoleWritten.clear();
  UpdateTimeLeft();
  EXPECT_EQ(" Time left: 45 ", ScreenRowText(ConsoleScreen, 25).substr(0, 15));
  EXPECT_EQ(0x0C, ConsoleScreen.cells[24][0].attr);
  EXPECT_EQ("", FakeConsoleWritten);
  EXPECT_EQ(2, ConsoleScreen.cursorRow);  // the cursor stays at row 3, column 7
  EXPECT_EQ(6, ConsoleScreen.cursorCol);
}

TEST_F(InputTest, TimeFieldFitsFourCharacters) {
  struct Row {
    int minutes;
    std::string field;
  } rows[] = {{5, " 5  "},    {0, " 0  "},     {-12, "-12 "},  {999, " 999"},
              {1000, "1000"}, {12345, "9999"}, {-100, "-100"}, {-1000, "-999"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.minutes);
    EXPECT_EQ(r.field, TimeFieldText(r.minutes));
  }
}

TEST_F(InputTest, OutOfTimeAtZeroOrBelow) {
  for (const char* minutes : {"0", "-1", "", "x"}) {
    SCOPED_TRACE(minutes);
    MinutesLeftText = minutes;
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          UpdateTimeLeft();
        },
        testing::ExitedWithCode(0),
        "caller=.*SORRY!!  But you are out of time!! \\*+.*Returning to .*Nimbulon BBS.*deinit=1");
  }
}

TEST_F(InputTest, InactivityAfterThreeRoundedMinutes) {
  struct Row {
    const char* what;
    double start;
    const char* ends;
  } rows[] = {
      // The rounded minute reaches 723 at 12:02:30.05 (722.5 rounds to 722).
      {"noon", 43200,
       "caller=.*USER INACTIVITY TIMEOUT.*Returning to.*deinit=1\nseconds=4335[0-9]"},
      // From 23:59 the wait's start minute is taken again at midnight.
      {"across midnight", 86340, "USER INACTIVITY TIMEOUT.*\nseconds=15[0-9]\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FakeSeconds = r.start;
    ClockStart = RoundedMinuteOfDay();
    MinutesLeftText = "600";
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          DoorGetKey();
        },
        testing::ExitedWithCode(0), r.ends);
  }
}

TEST_F(InputTest, IdleKeyWaitSleepsUntilTheRoundedMinuteChanges) {
  // Three sleeps from noon to the inactivity limit: to 12:00:30, 12:01:30 and
  // 12:02:30, each a hair past the half minute; across midnight one more, so
  // that the wait's start minute is taken again at 0:00.
  struct Row {
    double start;
    const char* ends;
  } rows[] = {{43200, "\nseconds=4335[0-9]\n.*\nwaits=3\n"},
              {86340, "\nseconds=15[0-9]\n.*\nwaits=5\n"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.start);
    FakeSeconds = r.start;
    ClockStart = RoundedMinuteOfDay();
    MinutesLeftText = "600";
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          DoorGetKey();
        },
        testing::ExitedWithCode(0), r.ends);
  }
}

TEST_F(InputTest, LostCarrierEndsKeyWaitWithoutDriverRelease) {
  FakeCarrier = false;
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorGetKey();
      },
      testing::ExitedWithCode(ExitCarrierLost),
      "                    Carrier lost -- Returning to the BBS.\ncaller=\\[\\]\ndeinit=0\n");
}

TEST_F(InputTest, VisitAcrossMidnightKeepsTheRightTime) {
  // The time update and the status-row redraw each carry the visit over midnight.
  for (bool statusRows : {false, true}) {
    SCOPED_TRACE(statusRows ? "status rows" : "time update");
    FakeSeconds = 23 * 3600 + 50 * 60;  // 23:50 with 30 minutes
    ClockStart = RoundedMinuteOfDay();
    MinutesLeftText = "30";
    struct Step {
      double advance;
      int left;
    } steps[] = {{9 * 60 + 50, 20}, {20, 20}, {10 * 60 - 10, 10}, {5 * 60, 5}};
    for (const Step& s : steps) {
      FakeClockAdvance(s.advance);
      if (statusRows) {
        DrawStatusLine();
      } else {
        UpdateTimeLeft();
      }
      EXPECT_EQ(s.left, TimeLeft) << FakeSeconds;
    }
    EXPECT_EQ(0, ClockStart);
  }
}

TEST_F(InputTest, HugeMinutesLeftStayWithinSixteenBits) {
  // 2^32 minutes once wrapped to 0 and ended the visit at once.
  for (const char* minutes : {"4294967296", "99999999999999999999", "1e300"}) {
    SCOPED_TRACE(minutes);
    MinutesLeftText = minutes;
    UpdateTimeLeft();
    EXPECT_EQ(32767, TimeLeft);
    EXPECT_EQ(0, OutOfTimeShown);
    EXPECT_EQ(" Time left:9999", ScreenRowText(ConsoleScreen, 25).substr(0, 15));
  }
}

}  // namespace

namespace {

using TimeEndTest = DoorioTest;

// Each end sends its own notice, then the return notice: nothing more, nothing less.
TEST_F(TimeEndTest, NoticesWithAndWithoutAnsi) {
  const std::string red = "\x1b[0;1;31m";
  const std::string sorry =
      std::string(9, ' ') + "****** SORRY!!  But you are out of time!! ******";
  const std::string inactive = "USER INACTIVITY TIMEOUT.";
  const std::string back =
      "\x1b[2J\x1b[H\x1b[0;1;34m Returning to \x1b[0;1;33mNimbulon BBS\x1b[0;1;34m "
      ".....\x1b[0;37m";
  const std::string plainBack = "\x0cReturning to Nimbulon BBS .....";
  struct Row {
    const char* what;
    const char* flag;
    void (*end)();
    std::string sent;
    int pauses;
  } rows[] = {
      // Two blank lines, then the notice after a line end of its own.
      {"out of time", "1", OutOfTime, red + "\r\n\r\n\r\n" + sorry + back, 3 + 2},
      {"out of time, no ANSI", "0", OutOfTime, "\r\n\r\n\r\n" + sorry + plainBack, 3 + 2},
      {"inactivity", "1", InactivityTimeout,
       "\r\n\r\n\r\n" + red + std::string(19, ' ') + inactive + back, 2 + 2},
      {"inactivity, no ANSI", "0", InactivityTimeout,
       "\r\n\r\n\r\n" + std::string(20, ' ') + inactive + plainBack, 2 + 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GraphicsFlag = r.flag;
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          r.end();
        },
        testing::ExitedWithCode(0),
        "caller=\\[" + Quoted(Printable(r.sent)) +
            "\\]\ndeinit=1\nseconds=" + std::to_string(43200 + r.pauses) + "\n");
  }
}

// Taken again at midnight, the start minute is rounded as at the door's start:
// 00:00:40 counts as minute 1.
TEST_F(InputTest, StartMinuteTakenAgainAtMidnightIsRounded) {
  FakeSeconds = 86340;  // 23:59 with 30 minutes
  ClockStart = RoundedMinuteOfDay();
  MinutesLeftText = "30";
  FakeClockAdvance(59);
  UpdateTimeLeft();
  EXPECT_EQ(29, TimeLeft);
  FakeClockAdvance(41);
  UpdateTimeLeft();
  EXPECT_EQ(1, ClockStart);
  EXPECT_EQ(29, TimeLeft);
}

}  // namespace
