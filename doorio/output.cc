#include "doorio/output.h"

#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/time_keeping.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/screen.h"

OutputState Output;

namespace {

// A refused character is offered again at once a number of times, then with
// short pauses; a line that takes nothing for about 45 s is dead.
constexpr int ImmediateRetries = 200;
constexpr int RetryPauseMs = 50;
constexpr int PausedRetries = 900;

// Offers one character with `function` (01h or 0Bh) until the driver takes it.
void SendChar(int function, unsigned char c) {
  int refused = 0;
  while (DoorFossil(function, c) == 0) {
    ++refused;
    if (refused > ImmediateRetries + PausedRetries) CarrierLost(VisitEnd::DeadLine);
    if (refused > ImmediateRetries) ClockPauseMs(RetryPauseMs);
  }
}

// The last row of the console's text window, 0-based (row 23).
constexpr int WindowBottom = 22;
// A sequence held back longer than this is no sequence the door sends.
constexpr size_t LongestHeld = 32;

// The caller's screen has 25 rows, the console's text window 23. A line end on
// row 23 takes the caller to row 24, which the console can only show by
// scrolling its window; the scroll waits until something is written there. A
// positioning, a cursor restore or a clear first drops it, so a screen that
// ends on row 23 (a full page of the fast browse) stays row for row with the
// caller's, and nothing ever runs into the status rows.
void PutConsole(unsigned char c) { DoorFossil(FossilScreenWrite, c); }

// The held line end reaches the console: the window scrolls, and the cursor,
// still on row 23, is where the caller's stands.
void ScrollIntoView() {
  Output.Feed.lineBelow = false;
  ScrollLocalWindow();
}

void ReleaseHeld() {
  std::string held;
  held.swap(Output.Feed.held);
  Output.Feed.escape = 0;
  for (char h : held) PutConsole(static_cast<unsigned char>(h));
}

// While a line end is held: true when `c` was dealt with here.
bool HeldByte(unsigned char c) {
  if (Output.Feed.escape == 0) {
    if (c == 27) {
      Output.Feed.escape = 1;
      Output.Feed.held.assign(1, static_cast<char>(c));
      return true;
    }
    // CR, BS and BEL write nothing: they move along the hidden row.
    if (c == '\r' || c == 8 || c == 7) {
      PutConsole(c);
      return true;
    }
    ScrollIntoView();
    return false;
  }
  Output.Feed.held.push_back(static_cast<char>(c));
  if (Output.Feed.escape == 1) {
    if (c == '[') {
      Output.Feed.escape = 2;
      return true;
    }
    ScrollIntoView();
  } else if (c >= 0x20 && c <= 0x3F && Output.Feed.held.size() < LongestHeld) {
    return true;  // parameters of ESC [
  } else if (c == 'H' || c == 'f' || c == 'u' || c == 'J') {
    Output.Feed.lineBelow = false;  // ESC[r;cH, ESC[u, ESC[2J: the cursor goes elsewhere
  } else if (c != 'm') {
    ScrollIntoView();  // colours leave the cursor where it is; all else needs the row
  }
  ReleaseHeld();
  return true;
}

void ConsoleByte(unsigned char c) {
  if (Output.Feed.lineBelow && HeldByte(c)) return;
  if (c == '\n' && ConsoleScreen.cursorRow >= WindowBottom) {
    Output.Feed.lineBelow = true;
    return;
  }
  int rowBefore = ConsoleScreen.cursorRow;
  PutConsole(c);
  // A full row 23 wraps into the status rows: the cursor is held below the
  // window instead, as after a line end.
  if (rowBefore == WindowBottom && ConsoleScreen.cursorRow > WindowBottom) {
    for (char p : std::string("\x1b[23;1H")) PutConsole(static_cast<unsigned char>(p));
    Output.Feed.lineBelow = true;
  }
}

void ResetConsoleFeed() { Output.Feed = ConsoleFeed{}; }

}  // namespace

void ResetOutput() { Output = OutputState{}; }

void SendToCaller(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitNoWait, static_cast<unsigned char>(c));
}

void SendToCallerWait(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitWait, static_cast<unsigned char>(c));
}

void SendToConsole(const std::string& text) {
  for (char c : text) ConsoleByte(static_cast<unsigned char>(c));
}

void ConsoleWriteAt(int row, int col, const std::string& text, int fg, int bg) {
  if (row < 1 || row > ScreenRows || col < 1) return;
  unsigned char attr = static_cast<unsigned char>(((bg & 7) << 4) | (fg & 15));
  int c = col - 1;
  for (char ch : text) {
    if (c >= ScreenCols) break;
    ConsoleScreen.cells[row - 1][c].ch = static_cast<unsigned char>(ch);
    ConsoleScreen.cells[row - 1][c].attr = attr;
    ++c;
  }
}

void DoorPrint(const std::string& text) {
  SendToCaller(text);
  if (Output.LocalScreenOff != 1) SendToConsole(text);
}

std::string DoorNewline() {
  UpdateTimeLeft();
  if (Output.WindowLine < 23) ++Output.WindowLine;
  if (Output.WindowLine == 23) {
    // A line end still held below the window is the caller's row 24: it
    // scrolls first, so that this one lands on the caller's next row too.
    if (Output.Feed.lineBelow) {
      ScrollIntoView();
      ReleaseHeld();
    }
    ScrollLocalWindow();
    // ESC[22;1H: the CR LF about to be printed lands on the fresh row 23.
    SendToConsole("\x1b[22;1H");
  }
  return "\r\n";
}

void DoorBlankLines(int n) {
  for (int i = 1; i <= n; ++i) DoorPrint(DoorNewline());
}

void DoorAnsi(const std::string& text) {
  if (AnsiEnabled()) DoorPrint(text);
}

int AnsiEnabled() { return Visit.GraphicsFlag == "1" ? 1 : 0; }

void DoorCls() {
  UpdateTimeLeft();
  Output.WindowLine = 0;
  // ESC[2J clears; ESC[H homes the cursor too, for terminals that keep it
  // where it was on a clear. A caller without ANSI gets a form feed.
  SendToCaller(AnsiEnabled() ? "\x1b[2J\x1b[H" : "\f");
  ResetConsoleFeed();
  ScreenSetWindow(&ConsoleScreen, 1, 1, 23, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  DrawStatusLine();
}

void DoorBackspace(int n) {
  for (int i = 1; i <= n; ++i) {
    // The blank first removes the cursor mark standing at the cursor.
    if (Output.LocalScreenOff == 0) SendToConsole(" \b");
    DoorPrint("\b \b");
  }
}

void EchoKey(int k) {
  std::string c(1, static_cast<char>(k));
  if (Output.LocalScreenOff == 0) SendToConsole(c);
  SendToCaller(c);
}

namespace {

void CursorSequence(const std::string& seq) {
  if (!AnsiEnabled()) return;
  for (char c : seq) {
    SendToConsole(std::string(1, c));
    SendToCaller(std::string(1, c));
  }
}

}  // namespace

void SaveCursor() { CursorSequence("\x1b[s"); }

void RestoreCursor() { CursorSequence("\x1b[u"); }

void ShowLocalCursor() {
  if (Output.LocalScreenOff == 1) return;
  SendToConsole(std::string(BlinkWhite) + "_" + OnBlack + "\b");
}

void ClearLocalCursor() {
  UpdateTimeLeft();
  SendToConsole(" ");
}

void ScrollLocalWindow() { ScreenScrollUp(&ConsoleScreen, 0, 0, 22, 79, 1, 0); }
