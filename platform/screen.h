#pragma once
// The PC's 80 x 25 colour text screen, held in memory: cells of a CP437
// character and a colour attribute, a text window, a cursor.

#include <cstdint>
#include <string>

constexpr int ScreenRows = 25;
constexpr int ScreenCols = 80;

/// The PC's colours by number, named as the door's ANSI colours are: 0-7 the
/// plain ones, which a background may be, 8-15 the bright ones ("Hi").
constexpr int PcBlack = 0, PcBlue = 1, PcGreen = 2, PcCyan = 3, PcRed = 4, PcMagenta = 5,
              PcBrown = 6, PcGrey = 7, PcDarkGrey = 8, PcHiBlue = 9, PcHiGreen = 10, PcHiCyan = 11,
              PcHiRed = 12, PcHiMagenta = 13, PcHiYellow = 14, PcHiWhite = 15;

/// The PC's colours 0-7 (blue first) and ANSI's (red first) are one set in
/// two orders: entry i is the ANSI colour of PC colour i, and the PC colour of
/// ANSI colour i, as the swap is its own inverse.
constexpr unsigned char PcAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// One character cell: CP437 code and PC attribute (foreground in bits 0-3,
/// background in bits 4-6, blink in bit 7).
struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
};

/// The whole screen. Rows and columns here are 0-based; the procedures below
/// take them 1-based, as the PC's own text services do.
struct Screen {
  Cell cells[ScreenRows][ScreenCols];
  int cursorRow = 0;  ///< 0-based, absolute
  int cursorCol = 0;  ///< 0-based, absolute
  int winTop = 0, winLeft = 0, winBottom = ScreenRows - 1,
      winRight = ScreenCols - 1;  ///< 0-based, inclusive
  unsigned char attr = 0x07;      ///< colour used by the screen's own writes and clears
  /// Set by ScreenWrite when a character filled the window's last column: the
  /// cursor stays on it and the next character goes to the next row (a line end
  /// written there moves down only once). Anything that moves the cursor clears it.
  bool wrapPending = false;
};

/// Blank screen in grey on black, whole-screen window, cursor at the top left.
void ScreenReset(Screen* s);
/// Makes rows top..bottom, columns left..right (1-based, inclusive, clamped) the
/// text window and puts the cursor at its top left.
void ScreenSetWindow(Screen* s, int top, int left, int bottom, int right);
/// Sets the colour of the screen's own writes: foreground 0-15, background 0-7.
void ScreenSetColor(Screen* s, int fg, int bg);
/// Fills the text window with blanks in the current colour; cursor to its top left.
void ScreenClearWindow(Screen* s);
/// The whole screen made the text window again and cleared in the current
/// colour; cursor to the top left.
void ScreenClearAll(Screen* s);
/// Erases from the cursor to the window's right edge in the current colour.
void ScreenClearToEol(Screen* s);
/// Moves the cursor to (row, col), 1-based and relative to the text window.
void ScreenGotoXY(Screen* s, int row, int col);
/// Writes text in the current colour at the cursor, like the console's own
/// output: CR, LF, BS and BEL act; text wraps at the window's right edge and the
/// window scrolls up at its bottom.
void ScreenWrite(Screen* s, const std::string& text);
/// The BIOS scroll-up of a window (video function 06h): rows top..bottom,
/// columns left..right, 0-based inclusive, up by `lines` (0 clears it), new
/// lines blank in `attr`. The cursor does not move.
void ScreenScrollUp(Screen* s, int top, int left, int bottom, int right, int lines,
                    unsigned char attr);
/// The characters of row `row` (1-based), columns 1-80, as CP437 text.
std::string ScreenRowText(const Screen& s, int row);
