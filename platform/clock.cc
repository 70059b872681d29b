#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

// Everything goes through the C library's time calls so that libfaketime can
// set and speed up the clock of a whole-program test.

std::string ClockDate() {
  time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return "01-01-1980";
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string ClockIsoTime() {
  time_t now = time(nullptr);
  struct tm local {};
  char text[40];
  if (localtime_r(&now, &local) == nullptr ||
      strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) != 24) {
    return "1980-01-01T00:00:00+00:00";
  }
  // %z gives +hhmm; ISO 8601's extended form puts a colon in it.
  std::string iso = text;
  return iso.insert(22, ":");
}

double ClockSecondsSinceMidnight() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t whole = now.tv_sec;
  struct tm local {};
  if (localtime_r(&whole, &local) == nullptr) return 0;
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // A leap second (tm_sec 60) at 23:59:60 must not reach 86400.
  if (seconds > 86399) seconds = 86399;
  return seconds + now.tv_nsec / 1e9;
}

void ClockPauseMs(int ms) {
  if (ms <= 0) return;
  struct timespec left {};
  left.tv_sec = ms / 1000;
  left.tv_nsec = (ms % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void ClockPause(int seconds) {
  if (seconds <= 0) return;
  ClockPauseMs(seconds * 1000);
}
