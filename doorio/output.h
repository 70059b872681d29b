#pragma once
// Output to caller and console: every character to the caller with FOSSIL 0Bh
// and to the console with 13h; the console's text window (rows 1-23) then
// made the caller's screen as it stands, around the caller's cursor. Line ends
// are counted, and scroll the console's window also while it is blanked.

#include <string>

#include "doorio/console.h"
#include "platform/ansi.h"
#include "platform/screen.h"

/// The output layer's state (owned here).
struct OutputState {
  int WindowLine = 0;      ///< line ends printed since the last clear, 0..LocalWindowRows
  int LocalScreenOff = 0;  ///< 1 while the SysOp has blanked the console with F9
  Screen CallerView;       ///< the caller's 25 rows, as every byte sent has made them
  AnsiState CallerAnsi;    ///< the interpreter of CallerView
};
extern OutputState Output;

void ResetOutput();
/// Every character to the caller, then (unless LocalScreenOff) to the console.
void DoorPrint(const std::string& text);
/// Runs the time update and the line count; returns CR LF.
std::string DoorNewline();
/// n times DoorPrint(DoorNewline()); nothing for n <= 0.
void DoorBlankLines(int n);
/// DoorPrint of the text only for an ANSI caller.
void DoorAnsi(const std::string& text);
/// 1 when GraphicsFlag is exactly "1".
int AnsiEnabled();
/// Clears both screens, resets WindowLine, redraws the status rows.
void DoorCls();
/// Erases the n characters left of the cursor on both screens.
void DoorBackspace(int n);
/// One typed character: console first (unless blanked), then the caller.
void EchoKey(int k);
/// ESC[s / ESC[u to console and caller, only for an ANSI caller.
void SaveCursor();
void RestoreCursor();
/// The blinking cursor mark on the console.
void ShowLocalCursor();
/// Time update, then a blank over the mark on the console.
void ClearLocalCursor();
/// The console's rows 1-23 made the caller's screen as it stands (rows 1-23,
/// or 2-24 or 3-25 while the caller's cursor is on row 24 or 25), the console
/// cursor where the caller's is; nothing while the console is blanked.
void ShowCallerOnConsole();
/// BIOS scroll of console rows 1-23 up one line.
void ScrollLocalWindow();
/// Sends text to the caller only, each character retried while refused
/// (bounded: a dead line ends the visit like a lost carrier).
void SendToCaller(const std::string& text);
/// Writes text to the console only with FOSSIL 13h.
void SendToConsole(const std::string& text);
/// SendToCaller with FOSSIL 01h (transmit with wait): the time notices.
void SendToCallerWait(const std::string& text);
