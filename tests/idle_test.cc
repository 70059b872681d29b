// A door waiting for a key sleeps: it wakes for the caller, the console, a
// hang-up and its own time keeping, not to look whether anything came.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

using IdleDoor = DoorProgramTest;

TEST_F(IdleDoor, WaitingAtTheMenuWakesOnlyForItsTimeKeeping) {
  struct Row {
    const char* name;
    const char* clock;
  } rows[] = {
      // A minute of the door's clock in one second: a door that looked for
      // keys every few milliseconds would wake thousands of times.
      {"sped up", "@2025-03-02 10:00:10 x60"},
      // Time standing still: nothing to wake for at all.
      {"frozen", "2025-03-02 10:00:10"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Start(FakeTimeEnv(r.clock));
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    Pump(&door, 100);
    long before = ProcessSleeps(door.pid);
    ASSERT_GE(before, 0) << "no /proc";
    Pump(&door, 1000);
    // At most two half-minute marks pass; some room for the console's writes.
    EXPECT_LE(ProcessSleeps(door.pid) - before, 10);
    // And it still answers at once.
    SendCaller(&door, "q");
    EXPECT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    Stop(&door);
  }
}

}  // namespace
