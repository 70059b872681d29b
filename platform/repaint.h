#pragma once
// The fewest bytes found that turn what the caller's terminal shows into
// another picture: colours as changes, only the cells that differ, a row's
// blank tail erased, a clear where that is shorter, each cursor move the
// cheapest of its kinds. Only what every ANSI terminal does alike is sent
// (ANSI.SYS's moves, ESC[K, ESC[2J and colours, never a move from past the
// last column), so the caller's terminal makes of them what the picture does.

#include <string>

#include "platform/picture.h"

/// What the line makes of the bytes: each CP437 code shown costs two or three
/// on a UTF-8 line, a 255 two on a telnet line; and a telnet line's CR with no
/// LF after it goes as CR NUL, as telnet has it.
struct RepaintCosts {
  unsigned char glyph[256];
  bool crNul = false;
};

/// One byte a code.
RepaintCosts RepaintPlainCosts();

/// Appends to `out` the bytes (CP437, before the line's own encoding) that
/// make a terminal showing `from` show `to`: every cell, and the cursor with
/// its pending wrap. Both settled (PictureSettled). Returns the pen the
/// terminal is left in.
PicturePen Repaint(const Picture& from, const Picture& to, const RepaintCosts& costs,
                   std::string* out);

/// The colour sequence that takes a terminal in pen `from` (known or not) to
/// the known pen `to`; empty when it is in it already.
std::string RepaintPen(const PicturePen& from, const PicturePen& to);
