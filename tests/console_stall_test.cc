// A SysOp's console that stops taking output (an SSH session whose network
// dropped, a frozen window) never holds the caller: the door goes on at the
// caller's pace, holds back what the console cannot take and shows it once
// the console reads again, gives up a console that has taken nothing for ten
// seconds, and ends at once on a hang-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

constexpr const char* GivenUp = "console stopped taking output";
constexpr const char* BrowsePrompt = "[B]ack,  [N]ext,  [Q]uit: ";

class ConsoleStall : public DoorProgramTest {
 protected:
  std::string LogPath() { return dir.path + "/test.log"; }

  // A visit on a fixed day with three ads, its clock `speed` times as fast.
  void StartVisit(const std::string& speed) {
    WriteItemFile(NumberedItems(3, "Jane Doe"));
    Start(Plus(SyslogEnv(LogPath()), FakeTimeEnv("@1991-01-15 12:00:00 x" + speed)));
  }

  // StartVisit, then at the main menu on both screens.
  void StartAtMenu(const std::string& speed) {
    StartVisit(speed);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
    ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
    PumpUntilQuiet(&door);
  }

  // The console stops reading, with all it holds unread: from now on it
  // takes nothing.
  void StopConsole() {
    door.consoleUnread = true;
    FillConsole(&door);
  }

  // One key from the caller, then `text` on the caller's screen.
  void Step(const std::string& keys, const std::string& text) {
    SendCaller(&door, keys);
    ASSERT_TRUE(WaitCaller(&door, text)) << "after " << keys << "\n" << EmulatorText(door.caller);
  }
};

TEST_F(ConsoleStall, NobodyReadingItHoldsNoCaller) {
  StartVisit("10");
  StopConsole();
  // Two ads posted, the board browsed, at the caller's pace: every screen comes.
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  ASSERT_NO_FATAL_FAILURE(Step("\r", MenuFooter));
  for (const std::string name : {"Mountain Bike", "Desk Lamp"}) {
    ASSERT_NO_FATAL_FAILURE(Step("p", "Name of Item [58]: "));
    ASSERT_NO_FATAL_FAILURE(Step(name + "\r", " 1: "));
    ASSERT_NO_FATAL_FAILURE(Step("one\rtwo\rthree\rfour\r", "Is this what you want saved (Y/n)? "));
    ASSERT_NO_FATAL_FAILURE(Step("y", MenuFooter));
  }
  ASSERT_NO_FATAL_FAILURE(Step("b", "Enter the number to start at (Max = 5): "));
  ASSERT_NO_FATAL_FAILURE(Step("4\r", "Mountain Bike"));
  ASSERT_NO_FATAL_FAILURE(Step("n", "Desk Lamp"));
  ASSERT_NO_FATAL_FAILURE(Step("q", MenuFooter));
  SendCaller(&door, "q");
  // Nothing of the end waits on the console.
  ASSERT_TRUE(WaitExit(&door, 2000)) << "the door did not end after Quit";
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ(
      NumberedItems(3, "Jane Doe") +
          ItemBytes("John Smith", "01-15-1991", "Mountain Bike", {"one", "two", "three", "four"}) +
          ItemBytes("John Smith", "01-15-1991", "Desk Lamp", {"one", "two", "three", "four"}),
      ItemFileBytes());
  std::string log = ReadBytes(LogPath());
  EXPECT_EQ(1u, Count(log, GivenUp)) << log;
  EXPECT_NE(std::string::npos, log.find("visit of 'John Smith' ended: orderly")) << log;
}

TEST_F(ConsoleStall, ReadingAgainShowsTheCallersScreenRowForRow) {
  // Five times as fast: fifteen seconds of the door's are three, and the
  // console takes nothing for well under ten of them.
  ASSERT_NO_FATAL_FAILURE(StartAtMenu("5"));
  long long stopped = NowMs();
  door.consoleUnread = true;
  Pump(&door, 2200);
  FillConsole(&door);
  ASSERT_NO_FATAL_FAILURE(Step("b", "Enter the number to start at (Max = 3): "));
  ASSERT_NO_FATAL_FAILURE(Step("2\r", BrowsePrompt));
  ASSERT_NO_FATAL_FAILURE(Step("n", "Item number 3"));
  Pump(&door, static_cast<int>(3000 - (NowMs() - stopped)));
  door.consoleUnread = false;
  PumpUntilQuiet(&door);
  for (int r = 1; r <= 23; ++r) {
    EXPECT_EQ(EmulatorRow(door.caller, r), EmulatorRow(door.console, r))
        << "row " << r << "\ncaller:\n"
        << EmulatorText(door.caller) << "\nconsole:\n"
        << EmulatorText(door.console);
  }
  EXPECT_NE(std::string::npos, EmulatorRow(door.console, 24).find("* Swapola v2.2 *"));
  EXPECT_EQ(0u, EmulatorRow(door.console, 25).find(" Time left:"));
  // Still the SysOp's: its keys act.
  SendConsole(&door, "\x1b[1;3P");  // Alt-F1, the credits
  EXPECT_TRUE(WaitConsole(&door, "Swapola v2.2 - a classified-ads trading post"))
      << EmulatorText(door.console);
  ASSERT_NO_FATAL_FAILURE(Step("q", MenuFooter));
  QuitAtMenu();
  EXPECT_EQ(std::string::npos, ReadBytes(LogPath()).find(GivenUp));
}

TEST_F(ConsoleStall, HangUpWhileItIsStuckEndsTheVisitAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartAtMenu("10"));
  StopConsole();
  ASSERT_NO_FATAL_FAILURE(Step("b", "Enter the number to start at (Max = 3): "));
  HangUp(&door);
  ASSERT_TRUE(WaitExit(&door, 3000)) << "the door did not end on the hang-up";
  EXPECT_EQ(2, door.exitStatus);
  std::string log = ReadBytes(LogPath());
  EXPECT_NE(std::string::npos, log.find("visit of 'John Smith' ended: carrier lost")) << log;
}

}  // namespace
