/*
 * Keeps the time of day, the date and the pause total in globals that tests set directly and the
 * clock functions read. Both pauses move time through FakeClockAdvance, so they cross midnight as
 * it does. FakeClockReset restores the starting values between tests.
 */
#include "platform/fake/fake_clock.h"

#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/fake/exit_guard.h"

std::string FakeDate = "01-15-1991";
double FakeSeconds = 43200;
double FakePausedSeconds = 0;
std::string FakeNextDate;

void FakeClockReset() {
  FakeExitGuardInstall();
  FakeDate = "01-15-1991";
  FakeSeconds = 43200;
  FakePausedSeconds = 0;
  FakeNextDate.clear();
}

void FakeClockAdvance(double seconds) {
  // The date is settled before the modulo hides the crossing: 86399.98 + 0.1 reaches 86400.08,
  // takes FakeNextDate once and leaves 0.08.
  if (FakeSeconds + seconds >= 86400.0 && !FakeNextDate.empty()) {
    FakeDate = FakeNextDate;
    FakeNextDate.clear();
  }
  FakeSeconds = std::fmod(FakeSeconds + seconds, 86400.0);
  // fmod keeps the sign, so 10 - 20 gives -10, then 86390.
  if (FakeSeconds < 0) FakeSeconds += 86400.0;
}

std::string ClockDate() { return FakeDate; }

double ClockSecondsSinceMidnight() { return FakeSeconds; }

std::string ClockIsoTime() {
  int whole = static_cast<int>(FakeSeconds);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
  return FakeDate.substr(6, 4) + "-" + FakeDate.substr(0, 2) + "-" + FakeDate.substr(3, 2) + "T" +
         time + "+00:00";
}

void ClockPause(int seconds) {
  if (seconds <= 0) return;
  FakeClockAdvance(seconds);
  FakePausedSeconds += seconds;
}

void ClockPauseMs(int ms) {
  if (ms <= 0) return;
  FakeClockAdvance(ms / 1000.0);
  FakePausedSeconds += ms / 1000.0;
}
