#include "platform/repaint.h"

#include <string>

namespace {

constexpr int LastRow = ScreenRows - 1, LastCol = ScreenCols - 1;
constexpr int NoErase = ScreenCols;  // a row's plan without ESC[K

// Where the terminal stands as the bytes are planned.
struct Term {
  int row = 0, col = 0;
  bool phantom = false;  // past the last column: only ESC[r;cH or a character may follow
  bool known = true;     // after ESC[2J some terminals home the cursor, some do not
  PicturePen pen;
};

struct Out {
  std::string bytes;
  int cost = 0;  // bytes on the line
  void Add(const std::string& s) {
    bytes += s;
    cost += static_cast<int>(s.size());
  }
};

std::string Csi(int n, char final) {
  return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

// The parameters that take pen `p` to one that shows `want` in the bits of
// `mask`, after a reset or without one; false where only a reset can (bright
// or blink off: ANSI.SYS has no 22 or 25).
bool PenParams(PicturePen p, unsigned char want, unsigned char mask, bool reset,
               std::string* params, PicturePen* result) {
  params->clear();
  auto add = [params](const std::string& s) { *params += (params->empty() ? "" : ";") + s; };
  if (reset) {
    add("0");
    p.attr = 0x07;
    p.unknown = 0x77;  // the terminal's own colours
  }
  for (unsigned char bit : {static_cast<unsigned char>(0x08), static_cast<unsigned char>(0x80)}) {
    if ((mask & bit) == 0) continue;
    bool on = (p.attr & bit) != 0 && (p.unknown & bit) == 0;
    bool off = (p.attr & bit) == 0 && (p.unknown & bit) == 0;
    if (want & bit) {
      if (!on) add(bit == 0x08 ? "1" : "5");
    } else if (!off) {
      return false;
    }
    p.attr = static_cast<unsigned char>((p.attr & ~bit) | (want & bit));
    p.unknown &= static_cast<unsigned char>(~bit);
  }
  if ((mask & 0x07) && ((p.unknown & 0x07) || ((p.attr ^ want) & 0x07))) {
    add("3" + std::to_string(PcAnsiColor[want & 0x07]));
  }
  if ((mask & 0x70) && ((p.unknown & 0x70) || ((p.attr ^ want) & 0x70))) {
    add("4" + std::to_string(PcAnsiColor[(want >> 4) & 0x07]));
  }
  for (unsigned char field : {static_cast<unsigned char>(0x07), static_cast<unsigned char>(0x70)}) {
    if ((mask & field) == 0) continue;
    p.attr = static_cast<unsigned char>((p.attr & ~field) | (want & field));
    p.unknown &= static_cast<unsigned char>(~field);
  }
  *result = p;
  return true;
}

// The terminal's pen made to show `want` in the bits of `mask`: the changes
// alone, or a reset and what it needs, whichever is shorter.
void SetPen(Term* t, unsigned char want, unsigned char mask, Out* out) {
  if ((t->pen.unknown & mask) == 0 && ((t->pen.attr ^ want) & mask) == 0) return;
  std::string changes, fresh;
  PicturePen afterChanges, afterReset;
  bool canChange = PenParams(t->pen, want, mask, false, &changes, &afterChanges);
  PenParams(t->pen, want, mask, true, &fresh, &afterReset);
  if (canChange && changes.size() <= fresh.size()) {
    out->Add("\x1b[" + changes + "m");
    t->pen = afterChanges;
  } else {
    out->Add("\x1b[" + fresh + "m");
    t->pen = afterReset;
  }
}

// The bits of a cell's attribute its look depends on.
unsigned char Shows(const Cell& cell) { return cell.ch == ' ' ? PictureBlankBits : 0xFF; }

// One cell written at the cursor, which is on the screen (or past the last
// column of a row above the last, and so goes to the next row's start).
void Print(Term* t, const Cell& cell, const RepaintCosts& costs, Out* out) {
  SetPen(t, cell.attr, Shows(cell), out);
  out->bytes += static_cast<char>(cell.ch);
  out->cost += costs.glyph[cell.ch];
  if (t->phantom) {
    t->phantom = false;
    ++t->row;
    t->col = 0;
  }
  if (t->col == LastCol) {
    t->phantom = true;
  } else {
    ++t->col;
  }
}

std::string CursorTo(int r, int c) {
  if (r == 0 && c == 0) return "\x1b[H";
  if (c == 0) return "\x1b[" + std::to_string(r + 1) + "H";
  return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
}

std::string Shortest(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

// Up or down by `dr` rows; line feeds only from the first column, where a
// terminal that adds a carriage return to them does no differently.
std::string Vertical(int dr, bool firstColumn) {
  if (dr > 0) {
    std::string down = Csi(dr, 'B');
    return firstColumn ? Shortest(down, std::string(static_cast<size_t>(dr), '\n')) : down;
  }
  return dr < 0 ? Csi(-dr, 'A') : "";
}

std::string Horizontal(int from, int to) {
  if (to > from) return Csi(to - from, 'C');
  if (to == from) return "";
  std::string left = Shortest(Csi(from - to, 'D'), std::string(static_cast<size_t>(from - to), 8));
  return to == 0 ? Shortest(left, "\r") : left;
}

// `move` as the line takes it: on a telnet line a CR with no LF after it is CR NUL.
std::string OnLine(const std::string& move, const RepaintCosts& costs) {
  if (!costs.crNul) return move;
  std::string out;
  for (size_t i = 0; i < move.size(); ++i) {
    out += move[i];
    if (move[i] == '\r' && (i + 1 == move.size() || move[i + 1] != '\n')) out += '\0';
  }
  return out;
}

// The cursor to (r, c) by the cheapest move: absolute, relative, or from a
// carriage return. With `printNext`, a cursor past the last column that is
// to go to the next row's start gets there with the character itself.
void Move(Term* t, int r, int c, bool printNext, const RepaintCosts& costs, Out* out) {
  if (t->known && !t->phantom && t->row == r && t->col == c) return;
  if (t->known && t->phantom && printNext && c == 0 && r == t->row + 1) return;
  std::string best = CursorTo(r, c);
  if (t->known && !t->phantom) {
    best = Shortest(best, OnLine(Vertical(r - t->row, t->col == 0) + Horizontal(t->col, c), costs));
    if (t->col != 0) {
      best = Shortest(best, OnLine("\r" + Vertical(r - t->row, true) + Horizontal(0, c), costs));
    }
  }
  out->Add(best);
  t->row = r;
  t->col = c;
  t->phantom = false;
  t->known = true;
}

// What follows the cursor's move to a cell: a character, ESC[K, or nothing.
enum class Next { Print, Erase, Nothing };

// The colour sequence's cost, before the character or ESC[K at cell `s`.
int PenCost(const Term& t, const Cell* want, int s, Next next) {
  if (next == Next::Nothing) return 0;
  Term probe = t;
  Out pen;
  SetPen(&probe, want[s].attr, next == Next::Print ? Shows(want[s]) : PictureBlankBits, &pen);
  return pen.cost;
}

// The cursor brought to column `s` of row `r`: by a move, or by a move to a
// column before and the cells between printed again as `want` has them,
// whichever costs less with the colours `next` needs.
void Reach(Term* t, int r, int s, const Cell* want, Next next, const RepaintCosts& costs,
           Out* out) {
  Term best = *t;
  Out bestOut;
  Move(&best, r, s, next == Next::Print, costs, &bestOut);
  int bestCost = bestOut.cost + PenCost(best, want, s, next);
  const int starts[2] = {0, t->known && !t->phantom && t->col < s ? t->col : -1};
  for (int j : starts) {
    // Each cell printed again costs a byte at least.
    if (j < 0 || j >= s || s - j >= bestCost) continue;
    Term trial = *t;
    Out o;
    Move(&trial, r, j, true, costs, &o);
    for (int c = j; c < s && o.cost < bestCost; ++c) Print(&trial, want[c], costs, &o);
    int cost = o.cost + PenCost(trial, want, s, next);
    if (cost < bestCost) {
      bestCost = cost;
      best = trial;
      bestOut = o;
    }
  }
  *t = best;
  out->bytes += bestOut.bytes;
  out->cost += bestOut.cost;
}

// Row `r` from `have` to `want`: the cells that differ, those before
// `eraseAt` printed and those from it on erased (NoErase: none).
void PlanRow(Term* t, int r, const Cell* want, const bool* differs, int eraseAt,
             const RepaintCosts& costs, Out* out) {
  for (int c = 0; c < eraseAt;) {
    if (!differs[c]) {
      ++c;
      continue;
    }
    Reach(t, r, c, want, Next::Print, costs, out);
    for (; c < eraseAt && differs[c]; ++c) Print(t, want[c], costs, out);
  }
  if (eraseAt == NoErase) return;
  Reach(t, r, eraseAt, want, Next::Erase, costs, out);
  SetPen(t, want[eraseAt].attr, PictureBlankBits, out);
  out->Add("\x1b[K");
}

bool Same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

// Row `r` brought from `have` to `want` by the cheapest of its plans: without
// ESC[K, or erasing the blank tail from its start or from its first change.
void Row(Term* t, int r, const Cell* have, const Cell* want, const RepaintCosts& costs, Out* out) {
  bool differs[ScreenCols];
  bool any = false;
  for (int c = 0; c < ScreenCols; ++c) {
    differs[c] = !Same(have[c], want[c]);
    any = any || differs[c];
  }
  if (!any) return;
  int tail = ScreenCols;
  if (want[LastCol].ch == ' ') {
    tail = LastCol;
    while (tail > 0 && Same(want[tail - 1], want[LastCol])) --tail;
  }
  int firstChange = tail;
  while (firstChange < ScreenCols && !differs[firstChange]) ++firstChange;
  int plans[3] = {NoErase, -1, -1};
  if (firstChange < ScreenCols) {
    plans[1] = tail;
    if (firstChange != tail) plans[2] = firstChange;
    // A blank in the very last cell is erased, never printed: a terminal that
    // wraps at once would scroll the screen.
    if (r == LastRow && differs[LastCol]) plans[0] = -1;
  }
  Term best;
  Out bestOut;
  bestOut.cost = -1;
  for (int plan : plans) {
    if (plan < 0) continue;
    Term trial = *t;
    Out o;
    PlanRow(&trial, r, want, differs, plan, costs, &o);
    if (bestOut.cost < 0 || o.cost < bestOut.cost) {
      best = trial;
      bestOut = o;
    }
  }
  *t = best;
  out->bytes += bestOut.bytes;
  out->cost += bestOut.cost;
}

// Every row, then the cursor where `to` has it.
void Whole(Term* t, const Cell (*have)[ScreenCols], const Picture& to, const RepaintCosts& costs,
           Out* out) {
  for (int r = 0; r < ScreenRows; ++r) Row(t, r, have[r], to.cells[r], costs, out);
  if (!to.wrapPending) {
    Reach(t, to.row, to.col, to.cells[to.row], Next::Nothing, costs, out);
  } else if (!(t->known && t->phantom && t->row == to.row)) {
    // Past the last column: as the door got there, by writing it.
    Move(t, to.row, LastCol, true, costs, out);
    Print(t, to.cells[to.row][LastCol], costs, out);
  }
}

}  // namespace

RepaintCosts RepaintPlainCosts() {
  RepaintCosts costs;
  for (unsigned char& c : costs.glyph) c = 1;
  return costs;
}

PicturePen Repaint(const Picture& from, const Picture& to, const RepaintCosts& costs,
                   std::string* out) {
  Term start;
  start.row = from.row;
  start.col = from.col;
  start.phantom = from.wrapPending;
  start.pen = from.pen;

  Term changed = start;
  Out changes;
  Whole(&changed, from.cells, to, costs, &changes);

  // A clear in the background most of the blanks have.
  int blanks[8] = {};
  for (int r = 0; r < ScreenRows; ++r) {
    for (const Cell& cell : to.cells[r]) {
      if (cell.ch == ' ') ++blanks[(cell.attr >> 4) & 7];
    }
  }
  int bg = 0;
  for (int i = 1; i < 8; ++i) bg = blanks[i] > blanks[bg] ? i : bg;
  // A clear costs its four bytes and a byte for each cell it does not blank.
  if (changes.cost <= 4 + ScreenRows * ScreenCols - blanks[bg]) {
    *out += changes.bytes;
    return changed.pen;
  }
  Cell cleared[ScreenRows][ScreenCols];
  for (auto& row : cleared) {
    for (Cell& cell : row) cell = PictureLook(' ', static_cast<unsigned char>(bg << 4));
  }
  Term fresh = start;
  Out clear;
  SetPen(&fresh, static_cast<unsigned char>(bg << 4), PictureBlankBits, &clear);
  clear.Add("\x1b[2J");
  fresh.known = false;
  fresh.phantom = false;
  Whole(&fresh, cleared, to, costs, &clear);

  bool clearing = clear.cost < changes.cost;
  *out += clearing ? clear.bytes : changes.bytes;
  return clearing ? fresh.pen : changed.pen;
}

std::string RepaintPen(const PicturePen& from, const PicturePen& to) {
  Term t;
  t.pen = from;
  Out out;
  SetPen(&t, to.attr, 0xFF, &out);
  return out.bytes;
}
