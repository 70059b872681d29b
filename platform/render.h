#pragma once
// Turns the screen a terminal shows and the screen it should show into the
// terminal bytes between them: only changed cells, CP437 as UTF-8, PC colours
// as the terminal's.

#include <string>

#include "platform/screen.h"

/// The terminal's own control strings the renderer uses (from its terminfo
/// entry, worked out by the terminal unit). Empty strings are simply not sent.
struct RenderStrings {
  std::string reset;  ///< all attributes off (sgr0)
  std::string bold;   ///< used for bright foregrounds when `boldBright`
  std::string blink;
  std::string reverse;      ///< on a terminal without colours: a background other than black
  std::string fg[16];       ///< PC foreground colour 0-15
  std::string bg[8];        ///< PC background colour 0-7
  bool boldBright = false;  ///< the terminal has 8 colours: bright is bold
  std::string clear;        ///< clears the whole terminal (attributes reset first)
  std::string move[ScreenRows][ScreenCols];  ///< cursor to a cell, 0-based
  std::string glyph[256];                    ///< what the terminal shows for each CP437 code
  /// The terminal's own size, when smaller than the screen: the screen's rows
  /// from the top and columns from the left that fit are shown.
  int rows = ScreenRows;
  int cols = ScreenCols;
  /// On a terminal of fewer rows than the screen (two at least), shown on its
  /// last row in place of the screen's (empty: that row shows the screen's as well).
  std::string notice;
};

/// CP437 as UTF-8, for a terminal in a UTF-8 locale.
void RenderGlyphsUtf8(RenderStrings* rs);
/// CP437 for any other terminal: lines and corners with the terminal's own
/// line drawing (`enter` + the VT100 character as `lineDrawing` maps it +
/// `leave`; none when `enter` is empty), everything else as ASCII look-alikes.
void RenderGlyphsAscii(RenderStrings* rs, const std::string& enter, const std::string& leave,
                       const std::string& lineDrawing);

/// The terminal's colour number for PC colour `pc` (0-15) on a terminal with
/// `colors` colours: PC blue (1) is ANSI 4, red (4) is 1 and so on; bright
/// colours are 8-15 when the terminal has 16 or more, else the plain colour.
int RenderTerminalColor(int pc, int colors);
/// Plain ECMA-48 strings (8 colours, bold for bright) and UTF-8 glyphs, for a
/// terminal without a usable terminfo entry.
void RenderStringsDefault(RenderStrings* rs);
/// The bytes that set PC attribute `attr` from any state.
std::string RenderAttr(const RenderStrings& rs, unsigned char attr);
/// Bytes that bring a terminal showing `shown` up to `now`: the changed cells,
/// then the cursor. `full` redraws everything (first show, resume, resize).
/// Empty when nothing changed.
std::string RenderUpdate(const Screen& shown, const Screen& now, bool full,
                         const RenderStrings& rs);
