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
