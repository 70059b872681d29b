#include "platform/ansi.h"

#include <algorithm>

#include "platform/keys.h"

namespace {

constexpr int ParamCap = 999;
constexpr int ParamMax = 16;

void MoveTo(Screen* s, int row, int col) {
  s->cursorRow = std::clamp(row, 0, ScreenRows - 1);
  s->cursorCol = std::clamp(col, 0, ScreenCols - 1);
  s->wrapPending = false;
}

// LF of the BIOS teletype: down a row; on the last row the whole screen scrolls.
void TeletypeLineFeed(const AnsiState& a, Screen* s) {
  if (s->cursorRow < ScreenRows - 1) {
    ++s->cursorRow;
  } else {
    ScreenScrollUp(s, 0, 0, ScreenRows - 1, ScreenCols - 1, 1, a.attr);
  }
}

void TeletypePut(const AnsiState& a, Screen* s, unsigned char c) {
  MoveTo(s, s->cursorRow, s->cursorCol);
  switch (c) {
    case '\r':
      s->cursorCol = 0;
      break;
    case '\n':
      TeletypeLineFeed(a, s);
      break;
    case 8:  // BS: left, no wrap back to the row above
      if (s->cursorCol > 0) --s->cursorCol;
      break;
    case 7:  // BEL: the console stays silent
      break;
    default:
      // Every other byte, 0 and the control characters included, is a glyph.
      s->cells[s->cursorRow][s->cursorCol] = Cell{c, a.attr};
      if (++s->cursorCol == ScreenCols) {
        s->cursorCol = 0;
        TeletypeLineFeed(a, s);
      }
      break;
  }
}

int Param(const AnsiState& a, int i) { return i < a.paramCount ? a.params[i] : 0; }

// A count or position parameter: missing or 0 means 1.
int Count(const AnsiState& a, int i) { return std::max(1, Param(a, i)); }

void SetGraphics(AnsiState* a) {
  int n = std::max(1, a->paramCount);
  for (int i = 0; i < n; ++i) {
    int p = Param(*a, i);
    unsigned char fg = a->attr & 0x07, bg = (a->attr >> 4) & 0x07;
    if (p == 0) {
      a->attr = 0x07;
    } else if (p == 1) {
      a->attr |= 0x08;
    } else if (p == 5) {
      a->attr |= 0x80;
    } else if (p == 7) {  // reverse: foreground and background change places
      a->attr = static_cast<unsigned char>((a->attr & 0x88) | bg | (fg << 4));
    } else if (p == 8) {  // concealed: foreground as the background
      a->attr = static_cast<unsigned char>((a->attr & 0xF8) | bg);
    } else if (p >= 30 && p <= 37) {
      a->attr = static_cast<unsigned char>((a->attr & 0xF8) | PcAnsiColor[p - 30]);
    } else if (p >= 40 && p <= 47) {
      a->attr = static_cast<unsigned char>((a->attr & 0x8F) | (PcAnsiColor[p - 40] << 4));
    }
  }
}

void Execute(AnsiState* a, Screen* s, unsigned char final) {
  switch (final) {
    case 'H':  // ESC[r;cH and ESC[r;cf: cursor to row r, column c
    case 'f':
      MoveTo(s, Count(*a, 0) - 1, Count(*a, 1) - 1);
      break;
    case 'A':  // ESC[nA: up
      MoveTo(s, s->cursorRow - Count(*a, 0), s->cursorCol);
      break;
    case 'B':  // ESC[nB: down
      MoveTo(s, s->cursorRow + Count(*a, 0), s->cursorCol);
      break;
    case 'C':  // ESC[nC: right
      MoveTo(s, s->cursorRow, s->cursorCol + Count(*a, 0));
      break;
    case 'D':  // ESC[nD: left
      MoveTo(s, s->cursorRow, s->cursorCol - Count(*a, 0));
      break;
    case 's':  // ESC[s: save the cursor
      a->savedRow = std::clamp(s->cursorRow, 0, ScreenRows - 1);
      a->savedCol = std::clamp(s->cursorCol, 0, ScreenCols - 1);
      break;
    case 'u':  // ESC[u: restore it
      MoveTo(s, a->savedRow, a->savedCol);
      break;
    case 'J':  // ESC[2J: clear the whole screen, cursor home
      if (Param(*a, 0) == 2) {
        ScreenScrollUp(s, 0, 0, ScreenRows - 1, ScreenCols - 1, 0, a->attr);
        MoveTo(s, 0, 0);
      }
      break;
    case 'K':  // ESC[K, ESC[0K: erase to the end of the row, cursor stays
      if (Param(*a, 0) == 0) {
        MoveTo(s, s->cursorRow, s->cursorCol);
        for (int c = s->cursorCol; c < ScreenCols; ++c) {
          s->cells[s->cursorRow][c] = Cell{' ', a->attr};
        }
      }
      break;
    case 'm':  // ESC[..m: colours, bright, blink
      SetGraphics(a);
      break;
    default:  // anything else ANSI.SYS knows (modes, keyboard) or not: ignored
      break;
  }
}

void StartSequence(AnsiState* a) {
  a->state = 2;
  std::fill(std::begin(a->params), std::end(a->params), 0);
  a->paramCount = 0;
  a->paramStarted = false;
  a->tooMany = false;
}

}  // namespace

void AnsiReset(AnsiState* a) { *a = AnsiState{}; }

void AnsiPut(AnsiState* a, Screen* s, unsigned char c) {
  if (a->state == 1) {
    if (c == '[') {
      StartSequence(a);
      return;
    }
    a->state = 0;
    if (c == EscapeChar) {
      a->state = 1;
      return;
    }
    // ESC and a printable byte is a sequence this console does not know: dropped.
    if (c >= 0x20 && c < 0x7F) return;
  } else if (a->state == 2) {
    if (c >= '0' && c <= '9') {
      if (a->tooMany) return;
      if (a->paramCount == 0) a->paramCount = 1;
      int& p = a->params[a->paramCount - 1];
      p = std::min(ParamCap, p * 10 + (c - '0'));
      a->paramStarted = true;
      return;
    }
    if (c == ';') {
      if (a->paramCount == 0) a->paramCount = 1;
      if (a->paramCount < ParamMax) {
        ++a->paramCount;
      } else {
        a->tooMany = true;
      }
      a->paramStarted = false;
      return;
    }
    if (c >= 0x20 && c <= 0x3F) return;  // private markers (ESC[=7h, ESC[?7h): ignored
    if (c >= 0x40 && c <= 0x7E) {
      a->state = 0;
      Execute(a, s, c);
      return;
    }
    // A control or high byte breaks the sequence; the byte itself is shown.
    a->state = 0;
    if (c == EscapeChar) {
      a->state = 1;
      return;
    }
  } else if (c == EscapeChar) {
    a->state = 1;
    return;
  }
  a->state = 0;
  TeletypePut(*a, s, c);
}
