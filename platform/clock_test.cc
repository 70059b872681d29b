#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

namespace {

double MonotonicMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

TEST(Clock, DateAndTimeAreLocal) {
  // A zone far from UTC shows that the local time, not UTC, is read.
  const char* oldTz = std::getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "Pacific/Kiritimati", 1);
  tzset();
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char expected[16];
  strftime(expected, sizeof expected, "%m-%d-%Y", &local);
  double seconds = ClockSecondsSinceMidnight();
  std::string date = ClockDate();
  std::string iso = ClockIsoTime();
  double expectedSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  if (oldTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(10u, date.size());
  // Across midnight between the two readings both may be off; that is rare.
  if (expectedSeconds < 86395) {
    EXPECT_EQ(expected, date);
    EXPECT_EQ(date.substr(6) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2),
              iso.substr(0, 10));
    EXPECT_GE(seconds, expectedSeconds);
    EXPECT_LT(seconds, expectedSeconds + 3);
  }
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
  // ISO 8601 with the zone's offset: 14 hours ahead of UTC there.
  ASSERT_EQ(25u, iso.size()) << iso;
  EXPECT_EQ('T', iso[10]);
  EXPECT_EQ("+14:00", iso.substr(19));
}

TEST(Clock, PausesSleepAtLeastTheirLength) {
  double start = MonotonicMs();
  ClockPauseMs(30);
  EXPECT_GE(MonotonicMs() - start, 30);
  start = MonotonicMs();
  ClockPause(0);
  ClockPause(-5);
  ClockPauseMs(-1);
  EXPECT_LT(MonotonicMs() - start, 500);
}

}  // namespace
