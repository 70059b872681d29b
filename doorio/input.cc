#include "doorio/input.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/output.h"
#include "doorio/sysop_keys.h"
#include "platform/clock.h"
#include "platform/fossil.h"

int ClockStart = 0;
int TimeLeft = 0;
int OutOfTimeShown = 0;
int WarningShown = 0;
int InChat = 0;

namespace {

// Minutes without a key before a remote caller is sent back.
constexpr int InactivityMinutes = 3;

// Until the rounded minute of the day next changes (a half minute, halves to
// even, so a hair after it) or midnight comes, whichever is first.
int MsToNextMinuteChange() {
  double seconds = ClockSecondsSinceMidnight();
  double change = (std::floor(seconds / 60.0 + 0.5) + 0.5) * 60.0;
  double until = std::min(change, 86400.0) - seconds;
  return static_cast<int>(std::ceil(until * 1000.0)) + 1;
}

// Console key values of the SysOp's keys (character 0, scan code high).
bool IsExtendedKey(uint16_t value) { return (value & 0xFF) == 0 && value != 0; }

}  // namespace

void ResetInput() {
  ClockStart = 0;
  TimeLeft = 0;
  OutOfTimeShown = 0;
  WarningShown = 0;
  InChat = 0;
}

int RoundedMinuteOfDay() {
  // Halves go to the even minute, as every rounding of the door.
  return static_cast<int>(RoundHalfEven(ClockSecondsSinceMidnight() / 60.0));
}

int DoorGetKey() {
  CheckCarrier();
  if (InChat == 1) DoorAnsi(HiYellow);
  uint16_t value = 0;
  if (IsLocal()) {
    value = DoorFossil(FossilKeyWait, 0);
  } else {
    int startMinute = RoundedMinuteOfDay();
    for (;;) {
      // The caller's input comes before the console's.
      if (DoorFossil(FossilPeek, 0) != FossilNothing) {
        // Only the low byte: the caller's line can never make a SysOp key.
        value = DoorFossil(FossilReceiveWait, 0) & 0xFF;
        break;
      }
      if (DoorFossil(FossilKeyTest, 0) != FossilNothing) {
        value = DoorFossil(FossilKeyWait, 0);
        break;
      }
      int now = RoundedMinuteOfDay();
      if (now < startMinute) startMinute = now;  // past midnight
      if (now - startMinute >= InactivityMinutes) InactivityTimeout();
      // A caller who hangs up wakes the wait: noticed at once, not after minutes.
      CheckCarrier();
      // Nothing else can change before the rounded minute does.
      FossilWaitForInput(PortNumber, MsToNextMinuteChange());
    }
  }
  if (IsExtendedKey(value)) {
    HandleSysopKey(value);
    return 0;
  }
  int k = value & 0xFF;
  // DEL is what most terminals send for their Backspace key.
  if (k == 127) k = 8;
  if (k < 3 || k > 126) k = 0;
  if (k == 9) k = 32;  // TAB counts as a blank
  return k;
}

void InputLine(std::string* text, int max) {
  DoorAnsi(HiWhite);
  for (;;) {
    ShowLocalCursor();
    int k = DoorGetKey();
    if (k == 13) {
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      return;
    }
    if (k == 8) {
      if (!text->empty()) {
        DoorBackspace(1);
        text->pop_back();
      }
      continue;
    }
    // Other control codes (ESC included) are dropped, so that typed text
    // never carries a control sequence to another caller or the console; so
    // is code 0, a key the door does not use, which would be stored as a NUL.
    if (k >= 0 && k <= 31) continue;
    if (static_cast<int>(text->size()) + 1 > max) continue;
    text->push_back(static_cast<char>(k));
    EchoKey(k);
  }
}

std::string TimeFieldText(int minutes) {
  std::string t = NumberText(minutes);
  // The field is 4 characters: a longer value must not run into the row.
  if (t.size() > 4 && t[0] == ' ') t.erase(0, 1);
  if (t.size() > 4) t = minutes > 0 ? "9999" : "-999";
  t.resize(4, ' ');
  return t;
}

void RecomputeTimeLeft(bool wholeMinutes) {
  double m = wholeMinutes ? RoundedMinuteOfDay() : ClockSecondsSinceMidnight() / 60.0;
  if (ClockStart > m) {
    // Past midnight: the minutes left so far become the new starting value.
    MinutesLeftText = NumberText(TimeLeft);
    ClockStart = RoundedMinuteOfDay();
    m = wholeMinutes ? ClockStart : ClockSecondsSinceMidnight() / 60.0;
  }
  long left = RoundHalfEven(ReadNumber(MinutesLeftText) - (m - ClockStart));
  // A 16-bit count: a huge drop-file value must not wrap to "no time left".
  TimeLeft = static_cast<int>(std::clamp(left, -32768L, 32767L));
}

void UpdateTimeLeft() {
  CheckCarrier();
  RecomputeTimeLeft(false);
  // Written into the cells, so the console cursor stays put without the
  // ESC[s / ESC[u pair: that pair would overwrite the one saved place, which
  // the two-minute warning holds while its own line ends run this update.
  ConsoleWriteAt(25, 1, " Time left:" + TimeFieldText(TimeLeft), 12, 0);
  RunTimeChecks();
}

void RunTimeChecks() {
  if (OutOfTimeShown == 0 && TimeLeft <= 0) OutOfTime();
  if (WarningShown == 0 && TimeLeft == 2) TimeWarning();
}

namespace {

// The time notices go to the console first, then to the caller with the
// waiting transmit, one character at a time.
void TimeNotice(const std::string& text) {
  for (char c : text) {
    SendToConsole(std::string(1, c));
    SendToCallerWait(std::string(1, c));
  }
}

}  // namespace

void OutOfTime() {
  if (OutOfTimeShown == 1)
    ReturnToBbs(VisitEnd::OutOfTime);  // never returns, so a second call ends at once
  // Set before anything is printed: the printing below runs the time checks.
  OutOfTimeShown = 1;
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  TimeNotice(DoorNewline() + "         ****** SORRY!!  But you are out of time!! ******");
  ClockPause(3);
  ReturnToBbs(VisitEnd::OutOfTime);
}

void TimeWarning() {
  if (WarningShown == 1) return;
  WarningShown = 1;
  SaveCursor();
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  TimeNotice("        ****** WARNING: You only have 2 minutes remaining! ******");
  ClockPause(2);
  DoorBackspace(65);
  DoorAnsi(HiWhite);
  RestoreCursor();
}

void InactivityTimeout() {
  std::string notice = AnsiEnabled()
                           ? std::string(HiRed) + "                   USER INACTIVITY TIMEOUT."
                           : std::string("                    USER INACTIVITY TIMEOUT.");
  DoorBlankLines(3);
  DoorPrint(notice);
  ClockPause(2);
  ReturnToBbs(VisitEnd::Inactivity);
}
