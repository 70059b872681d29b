#pragma once
// The SysOp's console screen, and the one unit of the door that writes it:
// rows 1-23 are the window that shows the caller's screen, rows 24 and 25 the
// status rows, and what is left the console alone shows (the cursor mark, the
// credits, the notices of a visit's end). The driver's console terminal shows
// it, never waiting on a terminal that takes nothing.

#include <cstdint>
#include <string>

#include "platform/screen.h"

/// The console's rows: the window that shows the caller's screen, then the
/// two status rows (the caller's name and speed; the time left and the keys).
constexpr int LocalWindowRows = ScreenRows - 2;
constexpr int StatusNameRow = ScreenRows - 1, StatusTimeRow = ScreenRows;

/// What the window shows of the caller's screen (owned by console.cc).
struct ConsoleState {
  Screen CallerShown;   ///< the caller's screen as the window was last made to show it
  int ShownShift = -1;  ///< the rows it was shown moved up by; -1: the window holds none of it
};
extern ConsoleState Console;

/// Back to program start: the window holds nothing of the caller's screen.
void ResetConsole();
/// Writes `text` with FOSSIL 13h on `port` (the gateway's PortNumber), which
/// obeys its ANSI sequences; a line end never runs into the status rows, and
/// a full row 23 leaves the cursor at that row's start.
void ConsoleWrite(const std::string& text, int16_t port);
/// The window made the caller's screen `caller` as it stands: rows 1-23, or
/// 2-24 or 3-25 while the caller's cursor is on row 24 or 25, the console's
/// cursor where the caller's is. Only the cells that differ are written, and
/// nothing while the caller's screen is as the window last showed it, so that
/// the console's own notes stay until the caller's screen changes.
void ConsoleShowCaller(const Screen& caller);
/// Rows 1-23 made the text window and cleared with the console's own clear.
void ConsoleClearWindow();
/// The whole screen made the text window and cleared in the current colour;
/// the window holds nothing of the caller's screen from then on.
void ConsoleClearAll();
/// The colour of the console's own writes and clears: foreground 0-15 on a
/// background 0-7.
void ConsoleSetColor(int fg, int bg);
/// The BIOS scroll of rows 1-23 up one line; the new row black, the cursor
/// where it was.
void ConsoleScrollWindow();
/// The status rows: `nameRow` on row 24 in yellow on blue, `timeRow` on row
/// 25 in light red on blue, each cut at column 80; then rows 1-23 the text
/// window again, in grey on black. The cursor is left at the window's top.
void ConsoleStatusRows(const std::string& nameRow, const std::string& timeRow);
/// The time field from row 25, column 1, in light red on black; the cursor
/// does not move.
void ConsoleTimeField(const std::string& field);
/// `text` at the cursor with the console's own output (CR and LF act), in the
/// current colour: for the console alone.
void ConsoleNote(const std::string& text);
/// The whole screen cleared in the current colour, then `text` written from
/// (row, col), 1-based, as ConsoleNote writes.
void ConsoleNotice(const std::string& text, int row, int col);
