/*
 * Sleeps 20 ms and checks that the clock moved at least that far, but under five seconds.
 */
#include "platform/monotonic.h"

#include <gtest/gtest.h>
#include <time.h>

TEST(Monotonic, AdvancesWithAWaitAndNeverGoesBack) {
  int64_t before = MonotonicMs();
  timespec pause{0, 20 * 1000000L};
  nanosleep(&pause, nullptr);
  int64_t after = MonotonicMs();
  EXPECT_GE(after - before, 20);
  EXPECT_LT(after - before, 5000);
}
