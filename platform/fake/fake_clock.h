#pragma once
// The fake clock for unit tests: it stands still until a test sets or advances
// it, and a pause advances it instead of sleeping.

#include <string>

extern std::string FakeDate;      ///< what ClockDate returns ("01-15-1991" at reset)
extern double FakeSeconds;        ///< seconds since midnight (43200 at reset)
extern double FakePausedSeconds;  ///< total of all pauses since reset
extern std::string FakeNextDate;  ///< the date from the next midnight on ("" at reset: no change)

void FakeClockReset();
/// Moves the time on; past midnight it wraps, and the date becomes FakeNextDate
/// when one is set.
void FakeClockAdvance(double seconds);
