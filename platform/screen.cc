#include "platform/screen.h"

#include <algorithm>

namespace {

void FillRect(Screen* s, int top, int left, int bottom, int right, unsigned char attr) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) s->cells[r][c] = Cell{' ', attr};
  }
}

// Keeps the cursor inside the window, where the window's own writes expect it.
void ClampCursorToWindow(Screen* s) {
  s->cursorRow = std::clamp(s->cursorRow, s->winTop, s->winBottom);
  s->cursorCol = std::clamp(s->cursorCol, s->winLeft, s->winRight);
}

void LineFeed(Screen* s) {
  if (s->cursorRow < s->winBottom) {
    ++s->cursorRow;
  } else {
    ScreenScrollUp(s, s->winTop, s->winLeft, s->winBottom, s->winRight, 1, s->attr);
  }
}

}  // namespace

void ScreenReset(Screen* s) { *s = Screen{}; }

void ScreenSetWindow(Screen* s, int top, int left, int bottom, int right) {
  top = std::clamp(top, 1, ScreenRows);
  bottom = std::clamp(bottom, 1, ScreenRows);
  left = std::clamp(left, 1, ScreenCols);
  right = std::clamp(right, 1, ScreenCols);
  // An inverted window is refused and the old one kept, as the PC's own call does.
  if (top > bottom || left > right) return;
  s->winTop = top - 1;
  s->winLeft = left - 1;
  s->winBottom = bottom - 1;
  s->winRight = right - 1;
  s->cursorRow = s->winTop;
  s->cursorCol = s->winLeft;
  s->wrapPending = false;
}

void ScreenSetColor(Screen* s, int fg, int bg) {
  fg = std::clamp(fg, 0, 15);
  bg = std::clamp(bg, 0, 7);
  s->attr = static_cast<unsigned char>(fg | (bg << 4));
}

void ScreenClearWindow(Screen* s) {
  FillRect(s, s->winTop, s->winLeft, s->winBottom, s->winRight, s->attr);
  s->cursorRow = s->winTop;
  s->cursorCol = s->winLeft;
  s->wrapPending = false;
}

void ScreenClearAll(Screen* s) {
  ScreenSetWindow(s, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(s);
}

void ScreenClearToEol(Screen* s) {
  ClampCursorToWindow(s);
  FillRect(s, s->cursorRow, s->cursorCol, s->cursorRow, s->winRight, s->attr);
  s->wrapPending = false;
}

void ScreenGotoXY(Screen* s, int row, int col) {
  s->cursorRow = std::clamp(s->winTop + row - 1, s->winTop, s->winBottom);
  s->cursorCol = std::clamp(s->winLeft + col - 1, s->winLeft, s->winRight);
  s->wrapPending = false;
}

void ScreenWrite(Screen* s, const std::string& text) {
  ClampCursorToWindow(s);
  if (s->cursorCol != s->winRight) s->wrapPending = false;
  for (unsigned char c : text) {
    switch (c) {
      case '\r':
        s->cursorCol = s->winLeft;
        s->wrapPending = false;
        break;
      case '\n':
        // A line end right after a full row moves down once, not twice.
        if (s->wrapPending) {
          s->wrapPending = false;
          s->cursorCol = s->winLeft;
        }
        LineFeed(s);
        break;
      case 8:  // BS: left, never back over the window's left edge
        if (s->wrapPending) {
          s->wrapPending = false;
        } else if (s->cursorCol > s->winLeft) {
          --s->cursorCol;
        }
        break;
      case 7:  // BEL: the console stays silent
        break;
      default:
        if (s->wrapPending) {
          s->wrapPending = false;
          s->cursorCol = s->winLeft;
          LineFeed(s);
        }
        s->cells[s->cursorRow][s->cursorCol] = Cell{c, s->attr};
        // The last column keeps the cursor until the next character, so that a
        // full row (a status row, the window's bottom right) does not scroll.
        if (s->cursorCol < s->winRight) {
          ++s->cursorCol;
        } else {
          s->wrapPending = true;
        }
        break;
    }
  }
}

void ScreenScrollUp(Screen* s, int top, int left, int bottom, int right, int lines,
                    unsigned char attr) {
  top = std::clamp(top, 0, ScreenRows - 1);
  bottom = std::clamp(bottom, 0, ScreenRows - 1);
  left = std::clamp(left, 0, ScreenCols - 1);
  right = std::clamp(right, 0, ScreenCols - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // 0 (or more lines than the window has) blanks the whole window.
  if (lines <= 0 || lines > height) lines = height;
  for (int r = top; r + lines <= bottom; ++r) {
    std::copy(&s->cells[r + lines][left], &s->cells[r + lines][right] + 1, &s->cells[r][left]);
  }
  FillRect(s, bottom - lines + 1, left, bottom, right, attr);
}

std::string ScreenRowText(const Screen& s, int row) {
  if (row < 1 || row > ScreenRows) return "";
  std::string text(ScreenCols, ' ');
  for (int c = 0; c < ScreenCols; ++c) text[c] = static_cast<char>(s.cells[row - 1][c].ch);
  return text;
}
