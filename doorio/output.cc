#include "doorio/output.h"

#include "doorio/colors.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/input.h"
#include "doorio/sysop_keys.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/screen.h"

int WindowLine = 0;
int LocalScreenOff = 0;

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
    if (refused > ImmediateRetries + PausedRetries) CarrierLost();
    if (refused > ImmediateRetries) ClockPauseMs(RetryPauseMs);
  }
}

}  // namespace

void ResetOutput() {
  WindowLine = 0;
  LocalScreenOff = 0;
}

void SendToCaller(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitNoWait, static_cast<unsigned char>(c));
}

void SendToCallerWait(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitWait, static_cast<unsigned char>(c));
}

void SendToConsole(const std::string& text) {
  for (char c : text) DoorFossil(FossilScreenWrite, static_cast<unsigned char>(c));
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
  if (LocalScreenOff != 1) SendToConsole(text);
}

std::string DoorNewline() {
  UpdateTimeLeft();
  if (WindowLine < 23) ++WindowLine;
  // Positioned text is not counted, so the count can run behind the console's
  // cursor (after the main menu, for one): a line end on the window's last row
  // scrolls as well, or the mirrored text would run into the status rows.
  if (WindowLine == 23 || ConsoleScreen.cursorRow >= 22) {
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

int AnsiEnabled() { return GraphicsFlag == "1" ? 1 : 0; }

void DoorCls() {
  UpdateTimeLeft();
  WindowLine = 0;
  // ESC[2J clears; ESC[H homes the cursor too, for terminals that keep it
  // where it was on a clear. A caller without ANSI gets a form feed.
  SendToCaller(AnsiEnabled() ? "\x1b[2J\x1b[H" : "\f");
  ScreenSetWindow(&ConsoleScreen, 1, 1, 23, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  DrawStatusLine();
}

void DoorBackspace(int n) {
  for (int i = 1; i <= n; ++i) {
    // The blank first removes the cursor mark standing at the cursor.
    if (LocalScreenOff == 0) SendToConsole(" \b");
    DoorPrint("\b \b");
  }
}

void EchoKey(int k) {
  std::string c(1, static_cast<char>(k));
  if (LocalScreenOff == 0) SendToConsole(c);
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
  if (LocalScreenOff == 1) return;
  SendToConsole(std::string(BlinkWhite) + "_" + OnBlack + "\b");
}

void ClearLocalCursor() {
  UpdateTimeLeft();
  SendToConsole(" ");
}

void ScrollLocalWindow() { ScreenScrollUp(&ConsoleScreen, 0, 0, 22, 79, 1, 0); }
