#pragma once
// What the caller's terminal (an xterm or a BBS terminal, 80 x 25) shows,
// followed byte by byte as the door's output reaches it: the cells, the
// cursor, the colours the next character takes. Only what every such terminal
// does alike is followed; anything else (ESC[u, a move from the last column,
// a sequence the door never sends) leaves the picture unknown, wholly or in
// part, until a clear in known colours makes it known again.

#include <string>

#include "platform/screen.h"

/// The colours the terminal writes in: a PC attribute, and the bits of it
/// that are not known (after ESC[0m the colours are the terminal's own).
struct PicturePen {
  unsigned char attr = 0x07;
  unsigned char unknown = 0xFF;
  bool operator==(const PicturePen&) const = default;
};

/// Attribute bits of a blank's look: a blank shows nothing but its background.
constexpr unsigned char PictureBlankBits = 0x70;

struct Picture {
  /// CP437 code and PC attribute; a blank keeps only its background
  /// (PictureBlankBits), so that two blanks on one background are one look.
  Cell cells[ScreenRows][ScreenCols];
  bool known[ScreenRows][ScreenCols] = {};
  int unknownCells = ScreenRows * ScreenCols;
  int row = 0, col = 0;  ///< the cursor, 0-based
  bool wrapPending =
      false;  ///< the last column was written: the next character starts the next row
  bool cursorKnown = false;
  PicturePen pen;
  /// An ESC[s or a bell went by since the driver last took the picture: the
  /// bytes must reach the terminal as they came, for its saved cursor to be
  /// theirs and the bell to ring.
  bool mustPass = false;
  int state = 0;  ///< 0 text, 1 after ESC, 2 inside ESC [
  int params[16] = {};
  int paramCount = 0;
  bool odd = false;  ///< the sequence has something the door never sends
};

/// Nothing known: the terminal shows whatever it showed before the door.
void PictureReset(Picture* p);
/// Every cell, the cursor and the colours unknown (a byte no terminal agrees on).
void PictureForget(Picture* p);
/// Follows one byte the terminal receives (CP437: a code above 127 is one
/// character, whether the line sends it as UTF-8 or not).
void PicturePut(Picture* p, unsigned char c);
/// PicturePut of every byte of `bytes`.
void PicturePutAll(Picture* p, const std::string& bytes);
/// A known picture to start from: a terminal cleared in grey on black, its
/// cursor home, then sent `bytes`.
Picture PictureCleared(const std::string& bytes = "");
/// Every cell and the cursor known, no sequence half read, nothing to pass on as it came.
bool PictureSettled(const Picture& p);
/// The look of character `c` written in colours `attr`: a blank keeps only
/// its background.
Cell PictureLook(unsigned char c, unsigned char attr);
