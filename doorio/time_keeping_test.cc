/*
 * Drives the countdown of the caller's minutes, the status rows and the endings of a visit against
 * a fake clock, a fake driver and an in-memory console screen. A typical case sets
 * Visit.MinutesLeftText, may advance the clock, runs UpdateTimeLeft or DrawStatusLine, and then
 * reads TimeKeeping, the bytes sent to the caller or the screen cells. Endings exit the process,
 * so they run under EXPECT_EXIT, where a handler registered with atexit prints the final state for
 * the pattern to match. Where a loop needs a fresh count within one process, it resets the state
 * first and then retakes ClockStart from the fake clock.
 */
#include "doorio/time_keeping.h"

#include <string>
#include <vector>

#include "doorio/test_fixture.h"
#include "platform/console_screen.h"

namespace {

using TimeKeepingTest = DoorLayerTest;

TEST_F(TimeKeepingTest, WarningExactlyAtTwoAndOnlyOnce) {
  Visit.MinutesLeftText = "2";
  UpdateTimeLeft();
  EXPECT_EQ(1, TimeKeeping.WarningShown);
  std::string warning = "        ****** WARNING: You only have 2 minutes remaining! ******";
  // Only the notice text goes out by driver call 0x01; the colour, blank lines and erasing around
  // it must not appear here.
  EXPECT_EQ(warning, ArgsOf(0x01));
  // Position 0: the cursor save is the first thing the caller receives, so repainting the time
  // field beforehand sent the caller nothing.
  EXPECT_EQ(0u, FakeFossil.CallerReceived.find("\x1b[s"));
  std::string erase;
  // The notice is 8 spaces and 57 characters, so 65 backspace-blank-backspace triples wipe exactly
  // its line.
  for (int i = 0; i < 65; ++i) erase += "\b \b";
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("\x1b[0;1;31m\r\n\r\n" + warning +
                                                              erase + "\x1b[0;1;37m\x1b[u"));
  EXPECT_EQ(2.0, FakePausedSeconds);
  size_t sent = FakeFossil.CallerReceived.size();
  // The 2 second pause leaves 2 - 2/60 minutes, which still rounds to 2, so it is WarningShown
  // that keeps this update silent.
  UpdateTimeLeft();
  EXPECT_EQ(sent, FakeFossil.CallerReceived.size());
}

TEST_F(TimeKeepingTest, WarningPutsTheConsoleCursorBackWhereItBegan) {
  DoorPrint("\x1b[5;10H");
  Visit.MinutesLeftText = "2";
  UpdateTimeLeft();
  EXPECT_EQ(1, TimeKeeping.WarningShown);
  EXPECT_EQ(4, ConsoleScreen.cursorRow);  // row 5, column 10, as the caller's
  EXPECT_EQ(9, ConsoleScreen.cursorCol);
}

// The warning needs TimeLeft to equal 2, so a gap between updates that steps over 2 shows none.
TEST_F(TimeKeepingTest, ThreeToOneShowsNoWarning) {
  Visit.MinutesLeftText = "3";
  UpdateTimeLeft();
  EXPECT_EQ(3, TimeKeeping.TimeLeft);
  FakeClockAdvance(120);
  TimeKeeping.OutOfTimeShown = 1;  // so that 1 does not end the visit here
  UpdateTimeLeft();
  EXPECT_EQ(1, TimeKeeping.TimeLeft);
  EXPECT_EQ(0, TimeKeeping.WarningShown);
  EXPECT_TRUE(FakeFossilCallsOf(0x01).empty());
}

TEST_F(TimeKeepingTest, TimeFieldOnRowTwentyFive) {
  Visit.MinutesLeftText = "45";
  SendToConsole("\x1b[3;7H");
  // Drops the cursor move just sent, so that the check below sees only what the update itself
  // writes.
  FakeFossil.ConsoleWritten.clear();
  UpdateTimeLeft();
  EXPECT_EQ(" Time left: 45 ", ScreenRowText(ConsoleScreen, 25).substr(0, 15));
  // Bright red on black; DrawStatusLine, not run here, gives this row 0x1C, the same red on blue.
  EXPECT_EQ(0x0C, ConsoleScreen.cells[24][0].attr);
  EXPECT_EQ("", FakeFossil.ConsoleWritten);
  EXPECT_EQ(2, ConsoleScreen.cursorRow);  // the cursor stays at row 3, column 7
  EXPECT_EQ(6, ConsoleScreen.cursorCol);
}

TEST_F(TimeKeepingTest, TimeFieldFitsFourCharacters) {
  // Positive numbers carry a leading space, given up when the text exceeds 4 characters: " 1000"
  // becomes "1000". What is still too long is replaced by the nearest value that fits, so 12345
  // shows 9999 and -1000 shows -999.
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

TEST_F(TimeKeepingTest, OutOfTimeAtZeroOrBelow) {
  // Text without a number counts as no minutes left, so it ends the visit on the first update just
  // as 0 does.
  for (const char* minutes : {"0", "-1", "", "x"}) {
    SCOPED_TRACE(minutes);
    Visit.MinutesLeftText = minutes;
    // The exit happens in a child process, so OutOfTimeShown stays 0 here and the next value
    // starts the sequence afresh.
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          UpdateTimeLeft();
        },
        testing::ExitedWithCode(0),
        "caller=.*SORRY!!  But you are out of time!! \\*+.*Returning to .*Nimbulon BBS.*deinit=1");
  }
}

TEST_F(TimeKeepingTest, VisitAcrossMidnightKeepsTheRightTime) {
  // The time update and the status-row redraw each carry the visit over
  // midnight, and a long visit over every midnight.
  struct Step {
    double advance;
    int left;
  };
  // Advances are in seconds. From 23:50 (minute 1430) with 30 minutes, 590 seconds leave 20.17,
  // shown as 20. At 00:00:10 the count is re-based to 30 - (1440 - 1430) = 20, and 20 - 0.17 still
  // rounds to 20. The 3000 visit is re-based to 2990 at its first midnight and to 1550 at its
  // second, so 00:05 then gives 1545.
  const struct {
    const char* minutes;
    std::vector<Step> steps;
  } visits[] = {
      {"30", {{9 * 60 + 50, 20}, {20, 20}, {10 * 60 - 10, 10}, {5 * 60, 5}}},
      {"3000",
       {{15 * 60, 2985},
        {12 * 3600, 2265},
        {11 * 3600 + 45 * 60, 1560},
        {15 * 60, 1545},
        {11 * 3600, 885}}},
  };
  for (const auto& v : visits) {
    for (bool statusRows : {false, true}) {
      SCOPED_TRACE(std::string(v.minutes) + (statusRows ? ", status rows" : ", time update"));
      ResetTimeKeeping();
      FakeSeconds = 23 * 3600 + 50 * 60;  // 23:50
      TimeKeeping.ClockStart = RoundedMinuteOfDay();
      // Crossing midnight overwrites this text, 30 becoming 20, so each pass has to set it again.
      Visit.MinutesLeftText = v.minutes;
      for (const Step& s : v.steps) {
        FakeClockAdvance(s.advance);
        if (statusRows) {
          DrawStatusLine();
        } else {
          UpdateTimeLeft();
        }
        EXPECT_EQ(s.left, TimeKeeping.TimeLeft) << FakeSeconds;
      }
      // After a midnight the minutes are counted from minute 0, no longer from 1430.
      EXPECT_EQ(0, TimeKeeping.ClockStart);
    }
  }
}

TEST_F(TimeKeepingTest, HugeMinutesLeftStayWithinSixteenBits) {
  // 2^32 minutes once wrapped to 0 and ended the visit at once.
  for (const char* minutes : {"4294967296", "99999999999999999999", "1e300"}) {
    SCOPED_TRACE(minutes);
    Visit.MinutesLeftText = minutes;
    UpdateTimeLeft();
    // The count stops at the 16-bit maximum; its five digits do not fit the field, which therefore
    // shows 9999.
    EXPECT_EQ(32767, TimeKeeping.TimeLeft);
    EXPECT_EQ(0, TimeKeeping.OutOfTimeShown);
    EXPECT_EQ(" Time left:9999", ScreenRowText(ConsoleScreen, 25).substr(0, 15));
  }
}

// Each end sends its own notice, then the return notice: nothing more, nothing less.
TEST_F(TimeKeepingTest, NoticesWithAndWithoutAnsi) {
  const std::string red = "\x1b[0;1;31m";
  const std::string sorry =
      std::string(9, ' ') + "****** SORRY!!  But you are out of time!! ******";
  const std::string inactive = "USER INACTIVITY TIMEOUT.";
  const std::string back =
      "\x1b[2J\x1b[H\x1b[0;1;34m Returning to \x1b[0;1;33mNimbulon BBS\x1b[0;1;34m "
      ".....\x1b[0;37m";
  // Without ANSI the screen is cleared by a form feed instead of the erase and home sequences.
  const std::string plainBack = "\x0cReturning to Nimbulon BBS .....";
  struct Row {
    const char* what;
    const char* flag;
    void (*end)();
    // Out of time sets red before its blank lines, while inactivity carries red inside the notice
    // after them; without ANSI no colour is sent and the inactivity notice has one more space.
    std::string sent;
    // Seconds paused by the notice plus 2 by ReturnToBbs. Pauses move the fake clock on from noon,
    // so 3 + 2 ends at 43205.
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
    Visit.GraphicsFlag = r.flag;
    // The brackets enclose the whole received text, so a stray byte at either end fails the match.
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

// Midnight costs the minutes that passed, as any other minute does, however
// long ago the time was last computed; the half minute after a start minute
// that was rounded up is no midnight.
TEST_F(TimeKeepingTest, MidnightCostsTheMinutesThatPassed) {
  // First row: start minute 1438 leaves 28 at midnight, less 6 is 22. Second: 1439 leaves 29, less
  // 0.67 rounds to 28. Third: 1440 leaves all 30, less 0.17 rounds to 30.
  struct Row {
    const char* name;
    int start;       // seconds since midnight, with 30 minutes left
    double advance;  // seconds until the next update
    int left;
  } rows[] = {
      {"23:57:50 to 00:06:00, nothing computed between", 86270, 490, 22},
      {"23:59:00 to 00:00:40", 86340, 100, 28},
      {"23:59:45, start minute 1440, to 00:00:10", 86385, 25, 30},
      {"10:00:40, start minute 601, at once", 36040, 0, 30},
  };
  // The redraw reads whole minutes and the update reads fractions; at 00:00:40 they take 1 and
  // 0.67, and both must come to 28.
  for (bool statusRows : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (statusRows ? ", status rows" : ", time update"));
      // LastMinute returns to -1, so the first update compares the clock with ClockStart: in the
      // last row 601 - 600.67 is far below the 720 that means midnight.
      ResetTimeKeeping();
      FakeSeconds = r.start;
      TimeKeeping.ClockStart = RoundedMinuteOfDay();
      Visit.MinutesLeftText = "30";
      UpdateTimeLeft();
      FakeClockAdvance(r.advance);
      if (statusRows) {
        DrawStatusLine();
      } else {
        UpdateTimeLeft();
      }
      EXPECT_EQ(r.left, TimeKeeping.TimeLeft);
    }
  }
}

TEST_F(TimeKeepingTest, StatusRowsFieldsAndColours) {
  DrawStatusLine();
  EXPECT_EQ(" John Smith                    * Swapola v2.2 *                      2400 BAUD  ",
            ScreenRowText(ConsoleScreen, 24));
  EXPECT_EQ(" Time left: 60    [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] [ESC=End Chat] ",
            ScreenRowText(ConsoleScreen, 25));
  EXPECT_EQ(0x1E, ConsoleScreen.cells[23][0].attr);
  EXPECT_EQ(0x1E, ConsoleScreen.cells[23][79].attr);
  EXPECT_EQ(0x1C, ConsoleScreen.cells[24][79].attr);
  // Only the cursor save and restore pass through the console stream; the rows themselves are
  // written straight into the cells.
  EXPECT_EQ("\x1b[s\x1b[u", FakeFossil.ConsoleWritten);
}

TEST_F(TimeKeepingTest, LongValuesAreCutToTheirFields) {
  Visit.CallerFirstText = "BARTHOLOMEW";
  Visit.CallerLastText = "FITZWILLIAMSON-SMYTHE";
  Visit.BaudText = "115200 BAUD";
  Visit.MinutesLeftText = "12345";
  DrawStatusLine();
  std::string row24 = ScreenRowText(ConsoleScreen, 24);
  EXPECT_EQ(" Bartholomew Fitzwilliamson-   * Swapola v2.2 *", row24.substr(0, 47));
  // The name field's 28 columns and 41 of fixed text put the baud field at offset 69, where 10
  // characters and a closing space complete the 80.
  EXPECT_EQ("115200 BAU ", row24.substr(69));
  EXPECT_EQ(" Time left:9999   [F5=Dos Shell]", ScreenRowText(ConsoleScreen, 25).substr(0, 32));
}

TEST_F(TimeKeepingTest, BlankedConsoleDrawsNoStatusRows) {
  ToggleLocalScreen();
  EXPECT_EQ(1, Output.LocalScreenOff);
  EXPECT_EQ(0x00, ConsoleScreen.cells[0][0].attr);
  // Returns before recomputing or drawing, so row 24 stays blank while the screen is off.
  DrawStatusLine();
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 24));
  ToggleLocalScreen();
  EXPECT_EQ(0, Output.LocalScreenOff);
  EXPECT_EQ(0x07, ConsoleScreen.cells[0][0].attr);
}

TEST_F(TimeKeepingTest, ReturnToBbsNoticeReleasesDriverAndLeavesConsoleGrey) {
  struct Row {
    std::string flag;
    // A pattern in which the dot before each bracketed sequence matches the one character the
    // escape is printed as.
    std::string notice;
  } rows[] = {{"1",
               "caller=\\[.\\[2J.\\[H.\\[0;1;34m Returning to .\\[0;1;33mNimbulon BBS.\\[0;"
               "1;34m .....\\.\\[0;37m\\]\ndeinit=1\nseconds=43202\n"},
              {"0", "caller=\\[.Returning to Nimbulon BBS .....\\]\ndeinit=1\n"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flag);
    Visit.GraphicsFlag = r.flag;
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          ReturnToBbs();
        },
        testing::ExitedWithCode(0), r.notice + ".*row24=\\[ +\\]");
  }
}

// At exit: how the console is left for whatever the BBS shows next.
void DumpConsoleState() {
  int others = 0;
  for (const auto& row : ConsoleScreen.cells) {
    // Adds 1 for each cell that is not a blank in grey on black.
    for (const Cell& cell : row) others += cell.ch != ' ' || cell.attr != 0x07;
  }
  const Screen& s = ConsoleScreen;
  std::fprintf(stderr,
               "cells other than grey blanks=%d colour=%02x window=%d-%d,%d-%d cursor=%d,%d\n",
               others, s.attr, s.winTop + 1, s.winBottom + 1, s.winLeft + 1, s.winRight + 1,
               s.cursorRow + 1, s.cursorCol + 1);
}

// Clearing only the visit's window, rows 1 to 23, would leave both status rows standing, so the
// full window and zero other cells are expected together.
TEST_F(TimeKeepingTest, ReturnToBbsLeavesTheWholeConsoleClearedGreyOnBlack) {
  for (const char* flag : {"1", "0"}) {
    SCOPED_TRACE(flag);
    Visit.GraphicsFlag = flag;
    EXPECT_EXIT(
        {
          std::atexit(DumpConsoleState);
          // The console as a visit leaves it: its window, status rows, colours.
          DrawStatusLine();
          ScreenSetWindow(&ConsoleScreen, 1, 1, 23, 80);
          SendToConsole("\x1b[0;1;33;44mtext");
          ReturnToBbs();
        },
        testing::ExitedWithCode(0),
        "cells other than grey blanks=0 colour=07 window=1-25,1-80 cursor=1,1\n");
  }
}

}  // namespace
