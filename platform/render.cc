#include "platform/render.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

bool Same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

int RenderTerminalColor(int pc, int colors) {
  pc = std::clamp(pc, 0, 15);
  int base = PcAnsiColor[pc & 7];
  return (pc & 8) && colors >= 16 ? base + 8 : base;
}

void RenderGlyphsUtf8(RenderStrings* rs) {
  for (int c = 0; c < 256; ++c) rs->glyph[c] = Cp437ToUtf8(static_cast<unsigned char>(c));
}

void RenderGlyphsAscii(RenderStrings* rs, const std::string& enter, const std::string& leave,
                       const std::string& lineDrawing) {
  for (int c = 0; c < 256; ++c) {
    unsigned char code = static_cast<unsigned char>(c);
    char vt100 = Cp437ToLineDrawing(code);
    // The terminal's line-drawing table: pairs of a VT100 character and the
    // character this terminal wants for it.
    size_t at = std::string::npos;
    for (size_t i = 0; vt100 != 0 && i + 1 < lineDrawing.size(); i += 2) {
      if (lineDrawing[i] == vt100) at = i;
    }
    if (!enter.empty() && at != std::string::npos) {
      rs->glyph[c] = enter + lineDrawing[at + 1] + leave;
    } else {
      rs->glyph[c] = std::string(1, Cp437ToAscii(code));
    }
  }
}

void RenderStringsDefault(RenderStrings* rs) {
  RenderGlyphsUtf8(rs);
  rs->reset = "\x1b[0m";
  rs->bold = "\x1b[1m";
  rs->blink = "\x1b[5m";
  rs->boldBright = true;
  for (int i = 0; i < 16; ++i)
    rs->fg[i] = "\x1b[3" + std::to_string(RenderTerminalColor(i, 8)) + "m";
  for (int i = 0; i < 8; ++i)
    rs->bg[i] = "\x1b[4" + std::to_string(RenderTerminalColor(i, 8)) + "m";
  rs->clear = "\x1b[H\x1b[2J";
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      rs->move[r][c] = "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
    }
  }
}

std::string RenderAttr(const RenderStrings& rs, unsigned char attr) {
  std::string out = rs.reset;
  if ((attr & 0x08) && rs.boldBright) out += rs.bold;
  if (attr & 0x80) out += rs.blink;
  int bg = (attr >> 4) & 0x07;
  // Without colours a lightbar (black on white, white on blue) would not show.
  if (bg != 0 && rs.bg[bg].empty()) out += rs.reverse;
  out += rs.fg[attr & 0x0F];
  out += rs.bg[bg];
  return out;
}

std::string RenderUpdate(const Screen& shown, const Screen& now, bool full,
                         const RenderStrings& rs) {
  std::string out;
  if (full) out += rs.reset + rs.clear;
  int termRow = -1, termCol = -1;  // where the terminal's cursor is; -1 unknown
  int termAttr = -1;
  bool wrote = full;
  int cols = std::clamp(rs.cols, 1, ScreenCols);
  int rows = std::clamp(rs.rows, 1, ScreenRows);
  // A terminal of one row has no row to spare for the notice.
  bool notice = rows > 1 && rows < ScreenRows && !rs.notice.empty();
  if (notice) --rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = now.cells[r][c];
      if (!full && Same(cell, shown.cells[r][c])) continue;
      if (r != termRow || c != termCol) out += rs.move[r][c];
      if (cell.attr != termAttr) {
        out += RenderAttr(rs, cell.attr);
        termAttr = cell.attr;
      }
      out += rs.glyph[cell.ch];
      wrote = true;
      termRow = r;
      termCol = c + 1;
      // Past the last column terminals differ (wrap now, wrap later): unknown.
      if (termCol == cols) termRow = termCol = -1;
    }
  }
  if (notice && full) {
    // Cut short of the last column, so that the terminal does not scroll.
    out += rs.move[rows][0] + rs.reset + rs.notice.substr(0, static_cast<size_t>(cols - 1));
    termRow = termCol = -1;
  }
  int row = std::clamp(now.cursorRow, 0, rows - 1);
  int col = std::clamp(now.cursorCol, 0, cols - 1);
  bool cursorMoved = row != std::clamp(shown.cursorRow, 0, rows - 1) ||
                     col != std::clamp(shown.cursorCol, 0, cols - 1);
  if ((wrote || cursorMoved) && (row != termRow || col != termCol)) out += rs.move[row][col];
  return out;
}
