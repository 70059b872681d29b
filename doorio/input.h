#pragma once
// Key and line input from the caller and the console as one keyboard, the
// caller's time, and the time sequences that end a visit.

#include <string>

// Time keeping state, owned here.
extern int ClockStart;      ///< rounded minute of the day at start (re-taken at midnight)
extern int TimeLeft;        ///< whole minutes left; 0 until first computed
extern int OutOfTimeShown;  ///< 1 once the out-of-time sequence began
extern int WarningShown;    ///< 1 once the two-minute warning began
extern int InChat;          ///< 1 while the SysOp chat runs

void ResetInput();
/// The rounded minute of the day now.
int RoundedMinuteOfDay();
/// One key from the caller (first) or the console: 3-126, 13 Enter, 8 BS,
/// 27 Escape; 0 for anything the door does not use and after a SysOp action.
/// Ends the visit on lost carrier, inactivity, F8.
int DoorGetKey();
/// Edits `text` in place until Enter, at most `max` characters.
void InputLine(std::string* text, int max);
/// Recomputes TimeLeft from MinutesLeftText and ClockStart, re-basing both past
/// midnight; the clock read in whole (rounded) minutes or with its fraction.
/// Kept within -32768..32767.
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
