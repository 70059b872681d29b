#pragma once
// The fixture of the whole-program door tests: a temporary directory, a visit,
// the door run, and at the end no sanitizer report from the door.

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

class DoorTest : public testing::Test {
 protected:
  TempDir dir;
  Visit visit;
  Program door;

  void SetUp() override { TempDirMake(&dir); }

  void TearDown() override {
    Pump(&door, 0);
    Stop(&door);
    // A sanitizer report on the door's standard error is a fault of its own.
    EXPECT_EQ("", SanitizerReport(door));
    TempDirRemove(&dir);
  }

  /// Waits for the main menu, quits ("q") and expects the door's orderly end.
  void QuitAtMenu() {
    ASSERT_TRUE(WaitCaller(&door, "Make sure NumLock is ON to use your arrow keys!"));
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_EQ("", SanitizerReport(door));
  }
};
