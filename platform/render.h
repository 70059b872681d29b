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
};

/// The terminal's colour number for PC colour `pc` (0-15) on a terminal with
/// `colors` colours: PC blue (1) is ANSI 4, red (4) is 1 and so on; bright
/// colours are 8-15 when the terminal has 16 or more, else the plain colour.
int RenderTerminalColor(int pc, int colors);
/// Plain ECMA-48 strings (8 colours, bold for bright), for a terminal without
/// a usable terminfo entry.
void RenderStringsDefault(RenderStrings* rs);
/// The bytes that set PC attribute `attr` from any state.
std::string RenderAttr(const RenderStrings& rs, unsigned char attr);
/// Bytes that bring a terminal showing `shown` up to `now`: the changed cells,
/// then the cursor. `full` redraws everything (first show, resume, resize).
/// Empty when nothing changed.
std::string RenderUpdate(const Screen& shown, const Screen& now, bool full,
                         const RenderStrings& rs);
