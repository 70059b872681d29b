#include "doorio/time_keeping.h"

#include <algorithm>

#include "common/numbers.h"
#include "doorio/colors.h"
#include "doorio/console.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/output.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/screen.h"

TimeKeepingState TimeKeeping;

namespace {

constexpr int MinutesPerDay = 24 * 60;

// Longer texts are cut, so that each status row keeps its 80 columns.
std::string Field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

// The time notices go to the console first, then to the caller with the
// waiting transmit, one character at a time.
void TimeNotice(const std::string& text) {
  for (char c : text) {
    SendToConsole(std::string(1, c));
    SendToCallerWait(std::string(1, c));
  }
  ShowCallerOnConsole();
}

}  // namespace

void ResetTimeKeeping() { TimeKeeping = TimeKeepingState{}; }

int RoundedMinuteOfDay() {
  // Halves go to the even minute, as every rounding of the door.
  return static_cast<int>(RoundHalfEven(ClockSecondsSinceMidnight() / 60.0));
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
  // Half a day before the clock's last minute (the start minute at first) is
  // past midnight, the second of a long visit too; less is the first half
  // minute after a start minute that was rounded up.
  double before = TimeKeeping.LastMinute < 0 ? TimeKeeping.ClockStart : TimeKeeping.LastMinute;
  TimeKeeping.LastMinute = m;
  if (before - m > MinutesPerDay / 2) {
    // Re-based on the minutes left at midnight, which the clock gives exactly:
    // the last computed time left may be minutes old.
    double atMidnight =
        NumericValue(Visit.MinutesLeftText) - (MinutesPerDay - TimeKeeping.ClockStart);
    Visit.MinutesLeftText = NumberText(RoundHalfEven(atMidnight));
    TimeKeeping.ClockStart = 0;
  }
  long left = RoundHalfEven(NumericValue(Visit.MinutesLeftText) - (m - TimeKeeping.ClockStart));
  // A 16-bit count: a huge drop-file value must not wrap to "no time left".
  TimeKeeping.TimeLeft = static_cast<int>(std::clamp(left, -32768L, 32767L));
}

void UpdateTimeLeft() {
  CheckCarrier();
  RecomputeTimeLeft(false);
  // Written into the cells, so the console cursor stays put without the
  // ESC[s / ESC[u pair: that pair would overwrite the one saved place, which
  // the two-minute warning holds while its own line ends run this update.
  ConsoleTimeField(" Time left:" + TimeFieldText(TimeKeeping.TimeLeft));
  RunTimeChecks();
}

void RunTimeChecks() {
  if (TimeKeeping.OutOfTimeShown == 0 && TimeKeeping.TimeLeft <= 0) OutOfTime();
  if (TimeKeeping.WarningShown == 0 && TimeKeeping.TimeLeft == 2) TimeWarning();
}

void OutOfTime() {
  if (TimeKeeping.OutOfTimeShown == 1)
    ReturnToBbs(VisitEnd::OutOfTime);  // never returns, so a second call ends at once
  // Set before anything is printed: the printing below runs the time checks.
  TimeKeeping.OutOfTimeShown = 1;
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  TimeNotice(DoorNewline() + "         ****** SORRY!!  But you are out of time!! ******");
  DoorPause(3);
  ReturnToBbs(VisitEnd::OutOfTime);
}

void TimeWarning() {
  if (TimeKeeping.WarningShown == 1) return;
  TimeKeeping.WarningShown = 1;
  SaveCursor();
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  TimeNotice("        ****** WARNING: You only have 2 minutes remaining! ******");
  DoorPause(2);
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
  DoorPause(2);
  ReturnToBbs(VisitEnd::Inactivity);
}

void DrawStatusLine() {
  CheckCarrier();
  if (Output.LocalScreenOff == 1) return;
  SendToConsole("\x1b[s");  // ESC[s: keep the console cursor
  RecomputeTimeLeft(true);
  std::string name = Field(" " + CallerName(), 28);
  std::string nameRow =
      name + "   * Swapola v2.2 *                      " + Field(Visit.BaudText, 10) + " ";
  std::string timeRow = " Time left:" + TimeFieldText(TimeKeeping.TimeLeft) + " " +
                        "  [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] [ESC=End Chat] ";
  ConsoleStatusRows(nameRow, timeRow);
  SendToConsole("\x1b[u");  // ESC[u: the cursor back where it stood
  RunTimeChecks();
}

void ReturnToBbs(VisitEnd why) {
  DoorCls();
  if (AnsiEnabled()) {
    DoorPrint(std::string(HiBlue) + " Returning to " + HiYellow + BbsName() + HiBlue + " ....." +
              Grey);
  } else {
    DoorPrint("Returning to " + BbsName() + " .....");
  }
  DoorPause(2);
  // The local screen is cleared before the release, which hands the console
  // terminal back: so that terminal is left showing the cleared screen.
  ConsoleSetColor(PcGrey, PcBlack);
  ConsoleClearAll();
  DoorFossil(FossilDeinit, 0);
  LogVisitEnd(why);
  ExitDoor(VisitExitStatus(why));
}
