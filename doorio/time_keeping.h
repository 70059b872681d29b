#pragma once
// The caller's time: the minutes left counted against the clock, the status
// rows that show them, the time sequences and the orderly end they lead to.
// With the output layer this is the one pair of units that call each other:
// every line end runs the time update, which may print.

#include <string>

#include "doorio/gateway.h"

/// The time keeping's state (owned here).
struct TimeKeepingState {
  int ClockStart = 0;      ///< rounded minute of the day at start (re-taken at midnight)
  double LastMinute = -1;  ///< the clock's minute of the day when TimeLeft was last computed
  int TimeLeft = 0;        ///< whole minutes left; 0 until first computed
  int OutOfTimeShown = 0;  ///< 1 once the out-of-time sequence began
  int WarningShown = 0;    ///< 1 once the two-minute warning began
};
extern TimeKeepingState TimeKeeping;

void ResetTimeKeeping();
/// The rounded minute of the day now.
int RoundedMinuteOfDay();
/// Recomputes TimeLeft from Visit.MinutesLeftText and ClockStart, re-basing
/// both past each midnight; the clock read in whole (rounded) minutes or with
/// its fraction. Kept within -32768..32767.
void RecomputeTimeLeft(bool wholeMinutes);
/// Recomputes TimeLeft, repaints the time on row 25, runs the time checks.
void UpdateTimeLeft();
/// The time checks after a recomputation: out of time, then the warning.
void RunTimeChecks();
[[noreturn]] void OutOfTime();
void TimeWarning();
[[noreturn]] void InactivityTimeout();
/// TimeLeft as the 4-character time field of row 25 (" 5  ", "-12 "); longer
/// values are fitted into the field.
std::string TimeFieldText(int minutes);
/// Draws the two status rows on the console and runs the time checks.
void DrawStatusLine();
/// The return notice, driver released, local screen cleared; exits 0. `why`
/// only goes to the system log.
[[noreturn]] void ReturnToBbs(VisitEnd why = VisitEnd::Orderly);
