#include "doorio/gateway.h"

#include <fstream>

#include "doorio/test_fixture.h"

namespace {

using GatewayTest = DoorioTest;

void WriteDorinfo(const std::string& comPort) {
  std::ofstream("DORINFO1.DEF", std::ios::binary)
      << "Nimbulon BBS\r\nSAM\r\nSYSOP\r\n" + comPort +
             "\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\nBoston\r\n1\r\n30\r\n60\r\n";
}

TEST_F(GatewayTest, StartUsesTheDropFilePortOnEveryCall) {
  ResetDropFiles();
  DropFileDir = dir_;
  BbsNameText = "Nimbulon BBS";
  WriteDorinfo("COM3");
  DoorStart();
  ASSERT_FALSE(FakeFossilCalls.empty());
  EXPECT_EQ((FossilRecord{0x04, 0, 2}), FakeFossilCalls[0]);
  for (const FossilRecord& r : FakeFossilCalls) EXPECT_EQ(2, r.port);
  EXPECT_EQ(720, ClockStart);
  EXPECT_EQ("\x1b[2J\x1b[H", FakeCallerReceived);
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 24).find(" John Smith "));
}

TEST_F(GatewayTest, NoDriverShowsAttentionAndDrawsNothing) {
  ResetDropFiles();
  DropFileDir = dir_;
  WriteDorinfo("COM1");
  FakeInitResult = 0;
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorStart();
      },
      testing::ExitedWithCode(ExitNoDriver),
      "\n\n                                ATTENTION!\n\n  There is no fossil driver present, or "
      "you may not have set it up properly.\n.*caller=\\[\\]\ndeinit=0\n.*row24=\\[ +\\]");
}

TEST_F(GatewayTest, CarrierIgnoredInLocalVisit) {
  ComPortText = "COM0";
  FakeCarrier = false;
  CheckCarrier();
  EXPECT_TRUE(FakeFossilCalls.empty());
  ComPortText = "COM1";
  FakeCarrier = true;
  CheckCarrier();
  EXPECT_EQ(1u, FakeFossilCallsOf(0x03).size());
}

TEST_F(GatewayTest, CarrierLostAtStartEndsAfterDriverCheck) {
  ResetDropFiles();
  DropFileDir = dir_;
  WriteDorinfo("COM2");
  FakeCarrier = false;
  EXPECT_EXIT(DoorStart(), testing::ExitedWithCode(ExitCarrierLost),
              "Carrier lost -- Returning to the BBS.");
}

TEST_F(GatewayTest, ReturnToBbsNoticeReleasesDriverAndLeavesConsoleGrey) {
  struct Row {
    std::string flag;
    std::string notice;
  } rows[] = {{"1",
               "caller=\\[.\\[2J.\\[H.\\[0;1;34m Returning to .\\[0;1;33mNimbulon BBS.\\[0;"
               "1;34m .....\\.\\[0;37m\\]\ndeinit=1\nseconds=43202\n"},
              {"0", "caller=\\[.Returning to Nimbulon BBS .....\\]\ndeinit=1\n"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flag);
    GraphicsFlag = r.flag;
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          ReturnToBbs();
        },
        testing::ExitedWithCode(0), r.notice + ".*row24=\\[ +\\]");
  }
}

}  // namespace

namespace {

// The starting minute is rounded, so that a visit begun late in a minute keeps
// the minutes its drop file gave.
TEST_F(GatewayTest, StartMinuteIsTheNearestWholeMinute) {
  struct Row {
    double seconds;
    int start;
  } rows[] = {
      {43229, 720},  // 12:00:29
      {43230, 720},  // the half minute goes to the even one
      {43240, 721},  // 12:00:40
      {43290, 722},  // 721.5 to the even 722
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.seconds);
    FakeFossilReset();
    ResetInput();
    ResetDropFiles();
    DropFileDir = dir_;
    WriteDorinfo("COM1");
    FakeSeconds = r.seconds;
    DoorStart();
    EXPECT_EQ(r.start, ClockStart);
    EXPECT_EQ(60, TimeLeft);
    EXPECT_EQ(" Time left: 60  ", ScreenRowText(ConsoleScreen, 25).substr(0, 16));
  }
}

// The whole console at the end: the eight lines of the notice and nothing
// else, shown without a pause.
TEST_F(GatewayTest, NoDriverNoticeIsTheWholeConsoleAtOnce) {
  ResetDropFiles();
  DropFileDir = dir_;
  WriteDorinfo("COM1");
  FakeInitResult = 0;
  std::string lines[ScreenRows] = {
      "",
      "",
      std::string(32, ' ') + "ATTENTION!",
      "",
      "  There is no fossil driver present, or you may not have set it up properly.",
      "  This program requires a Fossil driver (ie: X00.SYS) to run.",
      "  Install one per instructions provided with Fossil driver and reboot.",
  };
  std::string screen;
  for (int row = 1; row <= ScreenRows; ++row) {
    std::string text = lines[row - 1];
    text.resize(ScreenCols, ' ');
    screen += "row" + std::to_string(row) + "=\\[" + Quoted(text) + "\\]\n";
  }
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorStart();
      },
      testing::ExitedWithCode(ExitNoDriver), "caller=\\[\\]\ndeinit=0\nseconds=43200\n" + screen);
}

// At exit: how the console is left for whatever the BBS shows next.
void DumpConsoleState() {
  int others = 0;
  for (const auto& row : ConsoleScreen.cells) {
    for (const Cell& cell : row) others += cell.ch != ' ' || cell.attr != 0x07;
  }
  const Screen& s = ConsoleScreen;
  std::fprintf(stderr,
               "cells other than grey blanks=%d colour=%02x window=%d-%d,%d-%d cursor=%d,%d\n",
               others, s.attr, s.winTop + 1, s.winBottom + 1, s.winLeft + 1, s.winRight + 1,
               s.cursorRow + 1, s.cursorCol + 1);
}

TEST_F(GatewayTest, ReturnToBbsLeavesTheWholeConsoleClearedGreyOnBlack) {
  for (const char* flag : {"1", "0"}) {
    SCOPED_TRACE(flag);
    GraphicsFlag = flag;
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
