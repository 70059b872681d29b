#include "doorio/output.h"

#include <algorithm>
#include <string>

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
  AnsiPut(&Output.CallerAnsi, &Output.CallerView, c);
}

// ESC[row;1H: the cursor to column 1 of `row`.
std::string CursorTo(int row) { return "\x1b[" + std::to_string(row) + ";1H"; }

// The last row of the console's text window, 0-based.
constexpr int WindowBottom = LocalWindowRows - 1;
// What the console shows of the caller's 25 rows in its window of 23 is made
// by ShowCallerOnConsole. The bytes written to it as they come only must never
// run into the status rows: a line end on row 23 leaves the cursor there, and
// a full row 23 puts it back at the row's start.
void PutConsole(unsigned char c) { DoorFossil(FossilScreenWrite, c); }

void ConsoleByte(unsigned char c) {
  if (c == '\n' && ConsoleScreen.cursorRow >= WindowBottom) return;
  int rowBefore = ConsoleScreen.cursorRow;
  PutConsole(c);
  if (rowBefore == WindowBottom && ConsoleScreen.cursorRow > WindowBottom) {
    for (char p : CursorTo(LocalWindowRows)) PutConsole(static_cast<unsigned char>(p));
  }
}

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

void ShowCallerOnConsole() {
  if (Output.LocalScreenOff == 1) return;
  // The console's window is two rows shorter than the caller's screen: it
  // shows the rows around the caller's cursor, so that a redraw by position
  // lands where the caller sees it, whatever scrolled before (a chat, a box
  // past row 23) and whatever the line count says. Output that changed
  // nothing for the caller (a colour) leaves the console alone, and with it
  // the console's own notes (the credits).
  const Screen& caller = Output.CallerView;
  Screen& shown = Output.CallerShown;
  int shift = std::clamp(caller.cursorRow - WindowBottom, 0, ScreenRows - 1 - WindowBottom);
  auto same = [](const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; };
  bool changed = shift != Output.ShownShift || caller.cursorRow != shown.cursorRow ||
                 caller.cursorCol != shown.cursorCol ||
                 !std::equal(&caller.cells[0][0], &caller.cells[0][0] + ScreenRows * ScreenCols,
                             &shown.cells[0][0], same);
  if (!changed) return;
  for (int r = 0; r <= WindowBottom; ++r) {
    std::copy(caller.cells[r + shift], caller.cells[r + shift] + ScreenCols,
              ConsoleScreen.cells[r]);
  }
  ConsoleScreen.cursorRow = caller.cursorRow - shift;
  ConsoleScreen.cursorCol = caller.cursorCol;
  ConsoleScreen.wrapPending = caller.wrapPending;
  shown = caller;
  Output.ShownShift = shift;
}

void DoorPrint(const std::string& text) {
  SendToCaller(text);
  if (Output.LocalScreenOff != 1) SendToConsole(text);
  ShowCallerOnConsole();
}

std::string DoorNewline() {
  UpdateTimeLeft();
  if (Output.WindowLine < LocalWindowRows) ++Output.WindowLine;
  if (Output.WindowLine == LocalWindowRows) {
    ScrollLocalWindow();
    // One row up: the CR LF about to be printed lands on the fresh last row.
    SendToConsole(CursorTo(LocalWindowRows - 1));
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
  // A form feed clears the caller's screen as ESC[2J does.
  if (!AnsiEnabled()) ScreenClearWindow(&Output.CallerView);
  ScreenSetWindow(&ConsoleScreen, 1, 1, LocalWindowRows, ScreenCols);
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
  ShowCallerOnConsole();
}

namespace {

void CursorSequence(const std::string& seq) {
  if (!AnsiEnabled()) return;
  for (char c : seq) {
    SendToConsole(std::string(1, c));
    SendToCaller(std::string(1, c));
  }
  ShowCallerOnConsole();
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

void ScrollLocalWindow() {
  ScreenScrollUp(&ConsoleScreen, 0, 0, WindowBottom, ScreenCols - 1, 1, 0);
}
