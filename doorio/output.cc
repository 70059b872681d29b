#include "doorio/output.h"

#include <string>

#include "doorio/colors.h"
#include "doorio/console.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/time_keeping.h"
#include "platform/clock.h"
#include "platform/fossil.h"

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

}  // namespace

void ResetOutput() { Output = OutputState{}; }

void SendToCaller(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitNoWait, static_cast<unsigned char>(c));
}

void SendToCallerWait(const std::string& text) {
  for (char c : text) SendChar(FossilTransmitWait, static_cast<unsigned char>(c));
}

void SendToConsole(const std::string& text) { ConsoleWrite(text, Gateway.PortNumber); }

void ShowCallerOnConsole() {
  if (Output.LocalScreenOff != 1) ConsoleShowCaller(Output.CallerView);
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
    // ESC[22;1H, one row up: the CR LF about to be printed lands on the fresh
    // last row.
    SendToConsole("\x1b[" + std::to_string(LocalWindowRows - 1) + ";1H");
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
  ConsoleClearWindow();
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

void ScrollLocalWindow() { ConsoleScrollWindow(); }
