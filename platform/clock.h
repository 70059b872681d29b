#pragma once
// The DOS clock and date, and pauses. Real (clock.cc, through the C library so
// that libfaketime applies) or fake (fake/fake_clock.cc, standing still until a
// test moves it).

#include <string>

/// Today's local date as "MM-DD-YYYY".
std::string ClockDate();
/// The local time to the second with its offset from UTC, as ISO 8601 writes
/// it: "1991-01-15T12:00:00+01:00".
std::string ClockIsoTime();
/// Local seconds since midnight, with fraction: 0 up to just under 86400.
double ClockSecondsSinceMidnight();
/// Pauses whole seconds (0 or less: none). Output the driver holds back stays
/// held: the door shows it first.
void ClockPause(int seconds);
/// Pauses milliseconds; for the platform's own short waits.
void ClockPauseMs(int ms);
