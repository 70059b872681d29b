#include "platform/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/keys.h"

namespace {

constexpr int ParamCap = 999;
constexpr int ParamMax = 16;
constexpr int LastRow = ScreenRows - 1, LastCol = ScreenCols - 1;

void SetCell(Picture* p, int r, int c, Cell look, bool known) {
  bool& k = p->known[r][c];
  p->unknownCells += (k && !known) - (!k && known);
  k = known;
  p->cells[r][c] = look;
}

// A character in the pen: known where the pen's bits it shows are.
void WriteCell(Picture* p, int r, int c, unsigned char ch) {
  unsigned char shows = ch == ' ' ? PictureBlankBits : 0xFF;
  SetCell(p, r, c, PictureLook(ch, p->pen.attr), (p->pen.unknown & shows) == 0);
}

void ForgetCells(Picture* p) {
  std::memset(p->known, 0, sizeof p->known);
  p->unknownCells = ScreenRows * ScreenCols;
}

void ForgetCursor(Picture* p) {
  p->cursorKnown = false;
  p->wrapPending = false;
}

// LF on the last row: every row up one, the new one blank in the pen's background.
void ScrollUp(Picture* p) {
  for (int c = 0; c < ScreenCols; ++c) p->unknownCells -= !p->known[0][c];
  std::memmove(p->cells[0], p->cells[1], sizeof(p->cells[0]) * LastRow);
  std::memmove(p->known[0], p->known[1], sizeof(p->known[0]) * LastRow);
  for (int c = 0; c < ScreenCols; ++c) {
    p->known[LastRow][c] = true;
    WriteCell(p, LastRow, c, ' ');
  }
}

void LineFeed(Picture* p) {
  // Where the cursor is not known, or stands past the last column (where
  // terminals differ), any row may have scrolled.
  if (!p->cursorKnown || p->wrapPending) {
    ForgetCells(p);
    ForgetCursor(p);
  } else if (p->row < LastRow) {
    ++p->row;
  } else {
    ScrollUp(p);
  }
}

void Glyph(Picture* p, unsigned char c) {
  if (!p->cursorKnown) {
    ForgetCells(p);
    return;
  }
  if (p->wrapPending) {
    p->wrapPending = false;
    p->col = 0;
    if (p->row < LastRow) {
      ++p->row;
    } else {
      ScrollUp(p);
    }
  }
  WriteCell(p, p->row, p->col, c);
  // The last column keeps the cursor until the next character.
  if (p->col == LastCol) {
    p->wrapPending = true;
  } else {
    ++p->col;
  }
}

void Text(Picture* p, unsigned char c) {
  switch (c) {
    case '\r':
      if (p->cursorKnown) p->col = 0;
      p->wrapPending = false;
      break;
    case '\n':
      LineFeed(p);
      break;
    case 8:  // BS: left, never back to the row above
      if (p->wrapPending) {
        ForgetCursor(p);
      } else if (p->cursorKnown && p->col > 0) {
        --p->col;
      }
      break;
    case 0:  // NUL: nothing shows
      break;
    case 7:  // BEL: nothing shows, but the caller is to hear it
      p->mustPass = true;
      break;
    default:
      // Other controls (and DEL) are glyphs on some terminals, actions on others.
      if (c < 0x20 || c == 0x7F) {
        PictureForget(p);
      } else {
        Glyph(p, c);
      }
      break;
  }
}

int Param(const Picture& p, int i) { return i < p.paramCount ? p.params[i] : 0; }

void EraseRow(Picture* p, int r, int from) {
  for (int c = from; c < ScreenCols; ++c) WriteCell(p, r, c, ' ');
}

void Graphics(Picture* p) {
  int n = std::max(1, p->paramCount);
  PicturePen& pen = p->pen;
  for (int i = 0; i < n; ++i) {
    int v = Param(*p, i);
    if (v == 0) {
      // The terminal's own colours, which may be anything.
      pen.attr = 0x07;
      pen.unknown = 0x77;
    } else if (v == 1 || v == 5) {
      unsigned char bit = v == 1 ? 0x08 : 0x80;
      pen.attr |= bit;
      pen.unknown &= static_cast<unsigned char>(~bit);
    } else if (v >= 30 && v <= 37) {
      pen.attr = static_cast<unsigned char>((pen.attr & 0xF8) | PcAnsiColor[v - 30]);
      pen.unknown &= 0xF8;
    } else if (v >= 40 && v <= 47) {
      pen.attr = static_cast<unsigned char>((pen.attr & 0x8F) | (PcAnsiColor[v - 40] << 4));
      pen.unknown &= 0x8F;
    } else {
      pen.unknown = 0xFF;
    }
  }
}

// ESC [ params final, as every ANSI terminal takes it.
void Execute(Picture* p, unsigned char final) {
  int n = std::max(1, Param(*p, 0));
  switch (final) {
    case 'H':  // ESC[r;cH and ESC[r;cf: cursor to row r, column c
    case 'f': {
      int r = std::max(1, Param(*p, 0)), c = std::max(1, Param(*p, 1));
      if (p->paramCount > 2 || r > ScreenRows || c > ScreenCols) {
        ForgetCursor(p);
        break;
      }
      p->row = r - 1;
      p->col = c - 1;
      p->cursorKnown = true;
      p->wrapPending = false;
      break;
    }
    case 'A':  // ESC[nA, B, C, D: up, down, right, left, stopping at the edges
    case 'B':
    case 'C':
    case 'D':
      if (p->wrapPending) {
        ForgetCursor(p);
      } else if (p->cursorKnown) {
        int dr = final == 'A' ? -n : final == 'B' ? n : 0;
        int dc = final == 'D' ? -n : final == 'C' ? n : 0;
        p->row = std::clamp(p->row + dr, 0, LastRow);
        p->col = std::clamp(p->col + dc, 0, LastCol);
      }
      break;
    case 'J':  // ESC[2J: clear the whole screen; some terminals home the cursor
      if (Param(*p, 0) == 2 && p->paramCount == 1) {
        for (int r = 0; r < ScreenRows; ++r) EraseRow(p, r, 0);
      } else {
        ForgetCells(p);
      }
      ForgetCursor(p);
      break;
    case 'K':  // ESC[K: erase to the end of the row
      if (Param(*p, 0) != 0 || p->paramCount > 1 || !p->cursorKnown) {
        ForgetCells(p);
        break;
      }
      EraseRow(p, p->row, p->col);
      if (p->wrapPending) ForgetCursor(p);
      break;
    case 'm':
      Graphics(p);
      break;
    case 's':  // ESC[s: the terminal keeps the cursor (some the colours too)
      p->mustPass = true;
      break;
    case 'u':  // ESC[u: back to it, where the terminal knows the sequence
      ForgetCursor(p);
      p->pen.unknown = 0xFF;
      break;
    default:
      PictureForget(p);
      break;
  }
}

void StartSequence(Picture* p) {
  p->state = 2;
  std::fill(std::begin(p->params), std::end(p->params), 0);
  p->paramCount = 0;
  p->odd = false;
}

}  // namespace

Cell PictureLook(unsigned char c, unsigned char attr) {
  return Cell{c, static_cast<unsigned char>(c == ' ' ? attr & PictureBlankBits : attr)};
}

void PictureReset(Picture* p) { *p = Picture{}; }

void PictureForget(Picture* p) {
  ForgetCells(p);
  ForgetCursor(p);
  p->pen.unknown = 0xFF;
}

bool PictureSettled(const Picture& p) {
  return p.unknownCells == 0 && p.cursorKnown && p.state == 0 && !p.mustPass;
}

void PicturePut(Picture* p, unsigned char c) {
  if (p->state == 0) {
    if (c == EscapeChar) {
      p->state = 1;
    } else {
      Text(p, c);
    }
    return;
  }
  if (p->state == 1) {
    if (c == '[') {
      StartSequence(p);
      return;
    }
    // ESC 7, ESC c and the like: the door sends none of them.
    PictureForget(p);
    p->state = c == EscapeChar ? 1 : 0;
    return;
  }
  if (c >= '0' && c <= '9') {
    if (p->paramCount == 0) p->paramCount = 1;
    int& v = p->params[p->paramCount - 1];
    v = v * 10 + (c - '0');
    if (v > ParamCap) {
      v = ParamCap;
      p->odd = true;
    }
  } else if (c == ';') {
    if (p->paramCount == 0) p->paramCount = 1;
    if (p->paramCount == ParamMax) {
      p->odd = true;
    } else {
      ++p->paramCount;
    }
  } else if (c >= 0x20 && c <= 0x3F) {
    p->odd = true;  // private markers, intermediates
  } else if (c >= 0x40 && c <= 0x7E) {
    p->state = 0;
    if (p->odd) {
      PictureForget(p);
    } else {
      Execute(p, c);
    }
  } else {
    // A control or high byte inside a sequence: terminals part ways here.
    PictureForget(p);
    p->state = c == EscapeChar ? 1 : 0;
  }
}

void PicturePutAll(Picture* p, const std::string& bytes) {
  for (char c : bytes) PicturePut(p, static_cast<unsigned char>(c));
}

Picture PictureCleared(const std::string& bytes) {
  Picture p;
  PicturePutAll(&p, "\x1b[0;37;40m\x1b[2J\x1b[H" + bytes);
  return p;
}
