#include "doorio/console.h"

#include <algorithm>
#include <string>

#include "platform/console_screen.h"
#include "platform/fossil.h"
#include "platform/screen.h"

ConsoleState Console;

namespace {

// The last row of the window, 0-based.
constexpr int WindowBottom = LocalWindowRows - 1;

// ESC[row;1H: the cursor to column 1 of `row`.
std::string CursorTo(int row) { return "\x1b[" + std::to_string(row) + ";1H"; }

void Put(unsigned char c, int16_t port) { FossilCall(FossilScreenWrite, c, port); }

// Writes text straight into the cells of `row` from `col` (1-based) in colour
// fg on bg; cut at column 80, the cursor does not move. The status rows must
// never wrap or scroll.
void WriteAt(int row, int col, const std::string& text, int fg, int bg) {
  if (row < 1 || row > ScreenRows || col < 1) return;
  unsigned char attr = static_cast<unsigned char>(((bg & 7) << 4) | (fg & 15));
  int c = col - 1;
  for (char ch : text) {
    if (c >= ScreenCols) break;
    ConsoleScreen.cells[row - 1][c] = Cell{static_cast<unsigned char>(ch), attr};
    ++c;
  }
}

}  // namespace

void ResetConsole() { Console = ConsoleState{}; }

// What the window shows of the caller's 25 rows is made by ConsoleShowCaller;
// the bytes written as they come only must never run into the status rows.
void ConsoleWrite(const std::string& text, int16_t port) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' && ConsoleScreen.cursorRow >= WindowBottom) continue;
    int rowBefore = ConsoleScreen.cursorRow;
    Put(c, port);
    if (rowBefore == WindowBottom && ConsoleScreen.cursorRow > WindowBottom) {
      for (char p : CursorTo(LocalWindowRows)) Put(static_cast<unsigned char>(p), port);
    }
  }
}

void ConsoleShowCaller(const Screen& caller) {
  // The window is two rows shorter than the caller's screen: it shows the
  // rows around the caller's cursor, so that a redraw by position lands where
  // the caller sees it, whatever scrolled before (a chat, a box past row 23)
  // and whatever the line count says. Output that changed nothing for the
  // caller (a colour) leaves the console alone, and with it the console's own
  // notes (the credits).
  Screen& shown = Console.CallerShown;
  int shift = std::clamp(caller.cursorRow - WindowBottom, 0, ScreenRows - 1 - WindowBottom);
  auto same = [](const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; };
  bool changed = shift != Console.ShownShift || caller.cursorRow != shown.cursorRow ||
                 caller.cursorCol != shown.cursorCol ||
                 !std::equal(&caller.cells[0][0], &caller.cells[0][0] + ScreenRows * ScreenCols,
                             &shown.cells[0][0], same);
  if (!changed) return;
  // The screen write has put most of it there already (a typed key, a line
  // printed), and the terminal is sent only the cells that changed: what
  // both made the same goes to the console once.
  for (int r = 0; r <= WindowBottom; ++r) {
    std::copy(caller.cells[r + shift], caller.cells[r + shift] + ScreenCols,
              ConsoleScreen.cells[r]);
  }
  ConsoleScreen.cursorRow = caller.cursorRow - shift;
  ConsoleScreen.cursorCol = caller.cursorCol;
  ConsoleScreen.wrapPending = caller.wrapPending;
  shown = caller;
  Console.ShownShift = shift;
}

void ConsoleClearWindow() {
  ScreenSetWindow(&ConsoleScreen, 1, 1, LocalWindowRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
}

void ConsoleClearAll() {
  ScreenClearAll(&ConsoleScreen);
  Console.ShownShift = -1;
}

void ConsoleSetColor(int fg, int bg) { ScreenSetColor(&ConsoleScreen, fg, bg); }

void ConsoleScrollWindow() {
  ScreenScrollUp(&ConsoleScreen, 0, 0, WindowBottom, ScreenCols - 1, 1, 0);
}

void ConsoleStatusRows(const std::string& nameRow, const std::string& timeRow) {
  ScreenSetWindow(&ConsoleScreen, StatusNameRow, 1, StatusTimeRow, ScreenCols);
  WriteAt(StatusNameRow, 1, nameRow, PcHiYellow, PcBlue);
  WriteAt(StatusTimeRow, 1, timeRow, PcHiRed, PcBlue);
  ScreenSetWindow(&ConsoleScreen, 1, 1, LocalWindowRows, ScreenCols);
  ScreenSetColor(&ConsoleScreen, PcGrey, PcBlack);
}

void ConsoleTimeField(const std::string& field) {
  WriteAt(StatusTimeRow, 1, field, PcHiRed, PcBlack);
}

void ConsoleNote(const std::string& text) { ScreenWrite(&ConsoleScreen, text); }

void ConsoleNotice(const std::string& text, int row, int col) {
  ConsoleClearAll();
  ScreenGotoXY(&ConsoleScreen, row, col);
  ConsoleNote(text);
}
