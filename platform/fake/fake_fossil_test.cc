/*
 * Checks the fake driver itself, together with the fake clock it advances. Each test scripts
 * FakeFossil, makes calls as a program would, and compares the answers with the recorded state.
 * The fixture resets driver and clock first, because both live in globals; the death test stands
 * outside the fixture and resets the driver itself.
 */
#include "platform/fake/fake_fossil.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/console_screen.h"
#include "platform/fake/fake_clock.h"
#include "platform/fossil.h"
#include "platform/screen.h"

namespace {

class FakeFossilTest : public testing::Test {
 protected:
  void SetUp() override {
    FakeFossilReset();
    FakeClockReset();
  }
};

TEST_F(FakeFossilTest, ServesKeysAndRecordsCalls) {
  FakeFossil.CallerKeys = {'a'};
  FakeFossil.ConsoleKeys = {0x4400};
  EXPECT_EQ('a', FossilCall(FossilPeek, 0, 2));
  EXPECT_EQ('a', FossilCall(FossilReceiveWait, 0, 2));
  // The receive above removed the only key, while the peek before it had left it in place.
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, 2));
  EXPECT_EQ(0x4400, FossilCall(FossilKeyTest, 0, 2));
  EXPECT_EQ(0x4400, FossilCall(FossilKeyWait, 0, 2));
  EXPECT_EQ(FossilNothing, FossilCall(FossilKeyTest, 0, 2));
  FakeFossil.Carrier = false;
  EXPECT_EQ(0, FossilCall(FossilStatus, 0, 2));
  FakeFossil.InitResult = 0;
  EXPECT_EQ(0, FossilCall(FossilInit, 0, 2));
  // An unknown function answers 0 but still counts among the nine calls below.
  EXPECT_EQ(0, FossilCall(0x7F, 0, 2));
  std::vector<FossilRecord> peeks = {{FossilPeek, 0, 2}, {FossilPeek, 0, 2}};
  EXPECT_EQ(peeks, FakeFossilCallsOf(FossilPeek));
  EXPECT_EQ(9u, FakeFossil.Calls.size());
}

TEST_F(FakeFossilTest, WaitingForNothingMovesTheClockAndIsCounted) {
  FakeSeconds = 86399.98;  // across midnight as well
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, 0));
  EXPECT_EQ(FossilNothing, FossilCall(FossilKeyTest, 0, 0));
  EXPECT_NEAR(86399.98, ClockSecondsSinceMidnight(), 1e-9);  // looking is free
  FossilWaitForInput(0, 100);
  // 86399.98 + 0.1 is 86400.08, which wraps to 0.08.
  EXPECT_NEAR(0.08, ClockSecondsSinceMidnight(), 1e-9);
  EXPECT_EQ(1, FakeFossil.Waits);
  FakeFossil.CallerKeys = {'x'};
  FossilWaitForInput(0, 30000);  // a key is there: no wait
  EXPECT_EQ(1, FakeFossil.Waits);
  ClockPause(2);
  EXPECT_NEAR(2.08, FakeSeconds, 1e-9);
  // Only the two seconds of ClockPause count here; the 0.1 second wait moved the clock without
  // adding to the pause total.
  EXPECT_EQ(2, FakePausedSeconds);
  // Midnight was passed, but FakeNextDate is empty after the reset, so the date stays.
  EXPECT_EQ("01-15-1991", ClockDate());
}

TEST_F(FakeFossilTest, TransmitsRefusedThenCollected) {
  FakeFossil.RefuseTransmits = 2;
  EXPECT_EQ(0, FossilCall(FossilTransmitNoWait, 'x', 0));
  EXPECT_EQ(0, FossilCall(FossilTransmitNoWait, 'x', 0));
  EXPECT_EQ(1, FossilCall(FossilTransmitNoWait, 'x', 0));
  // Where char is signed, '\xff' arrives as -1; the cast back to char in FossilCall still stores
  // the byte 0xFF.
  EXPECT_EQ(1, FossilCall(FossilTransmitWait, '\xff', 0));
  EXPECT_EQ("x\xff", FakeFossil.CallerReceived);
}

TEST_F(FakeFossilTest, ScreenWritesObeyAnsiAndResetClearsThem) {
  for (char c : std::string("\x1b[2J\x1b[3;5HHi")) FossilCall(FossilScreenWrite, c, 0);
  // The cursor went to row 3, column 5, so four blanks come before the text.
  EXPECT_EQ("    Hi", ScreenRowText(ConsoleScreen, 3).substr(0, 6));
  FakeFossilReset();
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 3));
  EXPECT_TRUE(FakeFossil.Calls.empty());
  EXPECT_TRUE(FakeFossil.Carrier);
}

TEST(FakeFossilDeathTest, WaitWithoutScriptedKeyFailsClearly) {
  FakeFossilReset();
  // The call runs in a child process, so its end leaves this test running to check the second
  // queue.
  EXPECT_EXIT(FossilCall(FossilKeyWait, 0, 0), testing::ExitedWithCode(97),
              "no console key scripted");
  EXPECT_EXIT(FossilCall(FossilReceiveWait, 0, 0), testing::ExitedWithCode(98),
              "no caller key scripted");
}

}  // namespace
