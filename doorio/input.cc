#include "doorio/input.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/output.h"
#include "doorio/sysop_keys.h"
#include "doorio/time_keeping.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/keys.h"

InputState Input;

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

// A cursor key as the keypad gives it: its scan code with the digit the
// menus take, from the console or from the caller's terminal.
bool IsCursorKey(uint16_t value) {
  switch (value) {
    case KeypadUp:
    case KeypadDown:
    case KeypadLeft:
    case KeypadRight:
      return true;
    default:
      return false;
  }
}

// DoorGetKey, telling a cursor key from the digit it arrives as.
int NextKey(bool* cursorKey) {
  CheckCarrier();
  if (Input.InChat == 1) DoorAnsi(HiYellow);
  uint16_t value = 0;
  bool fromCaller = false;
  int startMinute = RoundedMinuteOfDay();
  for (;;) {
    // The time left changes with the rounded minute: the wait keeps it as a
    // line end does, for a caller who only waits, moves the bar or sends keys
    // no screen takes, and in a local visit too. Before the keys, so that a
    // flood of them cannot put it off.
    int now = RoundedMinuteOfDay();
    if (now != Input.TimeMinute) {
      Input.TimeMinute = now;
      UpdateTimeLeft();
    }
    // The caller's input comes before the console's; a local visit has only
    // the console.
    if (!IsLocal() && DoorFossil(FossilPeek, 0) != FossilNothing) {
      // Only the low byte: the caller's line can never make a SysOp key.
      value = DoorFossil(FossilReceiveWait, 0);
      *cursorKey = IsCursorKey(value);
      value &= 0xFF;
      fromCaller = true;
      break;
    }
    if (DoorFossil(FossilKeyTest, 0) != FossilNothing) {
      value = DoorFossil(FossilKeyWait, 0);
      break;
    }
    // A local visit has no inactivity limit: its caller is at the console.
    if (!IsLocal()) {
      if (now < startMinute) startMinute = now;  // past midnight
      if (now - startMinute >= InactivityMinutes) InactivityTimeout();
    }
    // A caller who hangs up wakes the wait: noticed at once, not after minutes.
    CheckCarrier();
    // Nothing else can change before the rounded minute does.
    FossilWaitForInput(Gateway.PortNumber, MsToNextMinuteChange());
  }
  if (!fromCaller) *cursorKey = IsCursorKey(value);
  if (IsExtendedKey(value)) {
    HandleSysopKey(value);
    return 0;
  }
  int k = value & 0xFF;
  // DEL is what most terminals send for their Backspace key.
  if (k == DelChar) k = DoorKeyBackspace;
  // Characters above 127 are letters typed, in CP437: the driver has made the
  // caller's UTF-8 and the console terminal's keys CP437 already.
  bool typed = k >= 128 && k <= 254;
  if ((k < 3 || k > 126) && !typed) k = 0;
  if (k == 9) k = 32;  // TAB counts as a blank
  return k;
}

}  // namespace

void ResetInput() { Input = InputState{}; }

int DoorGetKey() {
  bool cursorKey = false;
  return NextKey(&cursorKey);
}

void InputLine(std::string* text, int max) {
  DoorAnsi(HiWhite);
  for (;;) {
    ShowLocalCursor();
    bool cursorKey = false;
    int k = NextKey(&cursorKey);
    // The text cannot be moved about in: a cursor key is no digit here.
    if (cursorKey) continue;
    if (k == DoorKeyEnter) {
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      return;
    }
    if (k == DoorKeyBackspace) {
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

void HandleSysopKey(uint16_t key) {
  switch (key) {
    case KeyAltF1:
      ShowCredits();
      break;
    case KeyF10:
      if (Input.InChat == 0) SysopChat();
      break;
    case KeyF9:
      ToggleLocalScreen();
      break;
    case KeyF8:
      ReturnToBbs(VisitEnd::SentBack);  // does not return
    case KeyF5:
      SysopShell();
      break;
    default:
      break;
  }
}

void SysopChat() {
  Input.InChat = 1;
  ClearLocalCursor();
  DoorAnsi(HiGreen);
  DoorBlankLines(2);
  DoorPrint("Hi " + CallerGreetingName() + ", this is " + SysopFirstName() + " ... ");
  DoorBlankLines(2);
  std::string line;
  for (;;) {
    ShowLocalCursor();
    int k = DoorGetKey();
    if (k == DoorKeyEscape) break;
    if (k == DoorKeyEnter) {
      ClearLocalCursor();
      line.clear();
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      continue;
    }
    if (k == DoorKeyBackspace) {
      if (!line.empty()) {
        DoorBackspace(1);
        line.pop_back();
      }
      continue;
    }
    line.push_back(static_cast<char>(k));
    if (line.size() > 68 && k == ' ') {
      // Word wrap: the blank itself is not shown.
      line.clear();
      ClearLocalCursor();
      DoorPrint(DoorNewline());
    } else if (line.size() > 78) {
      ClearLocalCursor();
      DoorPrint(DoorNewline());
      DoorPrint(std::string(1, static_cast<char>(k)));
      line.clear();
    } else if (k != 0) {
      EchoKey(k);
    }
  }
  ClearLocalCursor();
  DoorAnsi(HiRed);
  DoorBlankLines(2);
  DoorPrint("* Chat mode ended. *");
  DoorBlankLines(1);
  DoorAnsi(HiWhite);
  Input.InChat = 0;
}
