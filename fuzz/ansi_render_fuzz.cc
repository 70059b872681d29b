// The console's screen under outside bytes: the ANSI interpreter (the door's
// output and what a caller types into a chat reach it), the screen's own
// writes, and now and then the renderer bringing a terminal up to date.
// Properties: the cursor and the text window stay on the screen; the renderer
// sends nothing but its own strings (moves, attributes, glyphs, its notice), so
// no byte of a cell reaches the terminal as itself; and a terminal that obeys
// those strings shows exactly the screen, with the cursor where the screen has it.
//
// Input: one byte choosing the terminal (size, glyphs, colours), then pieces,
// each a byte saying what it is: ANSI bytes, text for the screen's own write, or
// a screen call with its arguments; its top bits ask for an update after it.

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/ansi.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace {

// What one of the renderer's strings does to a terminal.
enum class Act { Clear, Move, Attr, Glyph, Notice };

struct Token {
  Act act = Act::Glyph;
  int row = 0, col = 0;  ///< Move: the cell, 0-based
  int id = 0;            ///< Attr, Glyph: which string, the same for equal strings
  size_t length = 0;
};

// The renderer's strings for one terminal, found by their text.
struct Tokens {
  std::deque<std::string> texts;  ///< what the keys below point into
  std::unordered_map<std::string_view, Token> byText;
  std::vector<size_t> lengths;  ///< every length of a string, longest first
  int glyphIds[256] = {};       ///< the glyph token of each CP437 code
  int attrIds[256] = {};        ///< the attribute token of each PC attribute
};

// Adds a string (none when empty); returns its id, an equal one's if known.
int AddToken(Tokens* t, const std::string& text, Token token) {
  if (text.empty()) return -1;
  auto known = t->byText.find(text);
  if (known != t->byText.end()) return known->second.id;
  token.id = static_cast<int>(t->byText.size());
  token.length = text.size();
  t->texts.push_back(text);
  t->byText.emplace(t->texts.back(), token);
  if (std::find(t->lengths.begin(), t->lengths.end(), text.size()) == t->lengths.end()) {
    t->lengths.push_back(text.size());
    std::sort(t->lengths.rbegin(), t->lengths.rend());
  }
  return token.id;
}

// A terminal as the renderer's strings leave it: -1 for a cell it cleared and
// nobody wrote since, or a pen it never set.
struct Terminal {
  int glyph[ScreenRows][ScreenCols];
  int attr[ScreenRows][ScreenCols];
  int row = -1, col = -1;  ///< -1: the renderer may not know where the cursor is
  int pen = -1;
};

Tokens TokensOf(const RenderStrings& rs) {
  Tokens t;
  Token clear;
  clear.act = Act::Clear;
  AddToken(&t, rs.reset + rs.clear, clear);
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      Token move;
      move.act = Act::Move;
      move.row = r;
      move.col = c;
      AddToken(&t, rs.move[r][c], move);
    }
  }
  Token attr;
  attr.act = Act::Attr;
  for (int a = 0; a < 256; ++a)
    t.attrIds[a] = AddToken(&t, RenderAttr(rs, static_cast<unsigned char>(a)), attr);
  Token glyph;
  glyph.act = Act::Glyph;
  for (int c = 0; c < 256; ++c) t.glyphIds[c] = AddToken(&t, rs.glyph[c], glyph);
  if (!rs.notice.empty()) {
    Token notice;
    notice.act = Act::Notice;
    int cols = rs.cols < ScreenCols ? rs.cols : ScreenCols;
    AddToken(&t, rs.reset + rs.notice.substr(0, static_cast<size_t>(cols - 1)), notice);
  }
  return t;
}

// The strings of a terminal of `rows` x `cols` of the kind `choice` names.
void MakeStrings(unsigned choice, int rows, int cols, RenderStrings* rs) {
  RenderStringsDefault(rs);
  rs->rows = rows;
  rs->cols = cols;
  if ((choice & 3) == 2) rs->notice = "The console is smaller than 80 x 25";
  if ((choice & 3) == 3 && (choice & 4)) rs->notice = "small";
  if (choice & 8) {
    RenderGlyphsAscii(rs, "\x1b(0", "\x1b(B", "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  }
  if (choice & 16) {  // sixteen colours: bright ones of their own, no bold
    rs->boldBright = false;
    for (int i = 0; i < 16; ++i) {
      int c = RenderTerminalColor(i, 16);
      rs->fg[i] = "\x1b[" + std::to_string(c < 8 ? 30 + c : 82 + c) + "m";
    }
  } else if (choice & 32) {  // no colours at all: reverse for a background
    for (std::string& s : rs->fg) s.clear();
    for (std::string& s : rs->bg) s.clear();
    rs->reverse = "\x1b[7m";
  }
}

struct TerminalKind {
  RenderStrings rs;
  Tokens tokens;
};

// Kinds kept made. Every size of a small terminal is a kind of its own, and a
// kind holds a string for each cell: kept without end they fill the memory.
constexpr size_t MostKindsKept = 32;

// The terminal the input chooses, made once for each kind and size while it
// stays among the kinds kept.
const TerminalKind& ChooseTerminal(FuzzInput* in) {
  unsigned choice = FuzzByte(in) & 0x3F;
  int rows = ScreenRows, cols = ScreenCols;
  if ((choice & 3) == 2) rows = ScreenRows - 1;  // a row short: the notice takes the last row
  if ((choice & 3) == 3) {
    rows = 1 + static_cast<int>(FuzzByte(in) % ScreenRows);
    cols = 1 + static_cast<int>(FuzzByte(in) % ScreenCols);
  }
  if ((choice & 3) != 3) choice &= ~4u;
  static std::map<unsigned, TerminalKind> made;
  unsigned key = choice | static_cast<unsigned>(rows) << 8 | static_cast<unsigned>(cols) << 16;
  auto it = made.find(key);
  if (it == made.end()) {
    // The kind the last input used is no longer referred to.
    if (made.size() >= MostKindsKept) made.clear();
    it = made.emplace(key, TerminalKind{}).first;
    MakeStrings(choice, rows, cols, &it->second.rs);
    it->second.tokens = TokensOf(it->second.rs);
  }
  return it->second;
}

// Feeds one update to the terminal, string by string.
void Obey(const Tokens& tokens, const RenderStrings& rs, const std::string& out, Terminal* term) {
  bool notice = rs.rows > 1 && rs.rows < ScreenRows && !rs.notice.empty();
  int rows = rs.rows - (notice ? 1 : 0);
  std::string_view rest(out);
  while (!rest.empty()) {
    const Token* token = nullptr;
    unsigned char lead = static_cast<unsigned char>(rest[0]);
    if (lead != 0x1b) {
      // Not a control string: one character, its UTF-8 length by its lead byte.
      size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      auto it = tokens.byText.find(rest.substr(0, std::min(length, rest.size())));
      if (it != tokens.byText.end()) token = &it->second;
    }
    // The notice is the reset and the notice's first letters: on a narrow
    // terminal it reads as a reset and a glyph too, and it is the notice only
    // where the renderer moved to its row.
    bool atNotice = term->row == rows && term->col == 0;
    for (size_t i = 0; i < tokens.lengths.size() && token == nullptr; ++i) {
      if (tokens.lengths[i] > rest.size()) continue;
      auto it = tokens.byText.find(rest.substr(0, tokens.lengths[i]));
      if (it != tokens.byText.end() && (it->second.act != Act::Notice || atNotice)) {
        token = &it->second;
      }
    }
    FuzzCheck(token != nullptr, "the renderer sent bytes that are none of its strings");
    rest.remove_prefix(token->length);
    switch (token->act) {
      case Act::Clear:
        for (int r = 0; r < ScreenRows; ++r) {
          for (int c = 0; c < ScreenCols; ++c) term->glyph[r][c] = term->attr[r][c] = -1;
        }
        term->row = term->col = 0;
        term->pen = -1;
        break;
      case Act::Move:
        FuzzCheck(token->row < rs.rows && token->col < rs.cols, "a move outside the terminal");
        term->row = token->row;
        term->col = token->col;
        break;
      case Act::Attr:
        term->pen = token->id;
        break;
      case Act::Glyph:
        FuzzCheck(term->row >= 0, "a glyph where the renderer cannot know the cursor");
        FuzzCheck(term->row < rows && term->col < rs.cols, "a glyph outside the shown rows");
        term->glyph[term->row][term->col] = token->id;
        term->attr[term->row][term->col] = term->pen;
        if (++term->col == rs.cols) term->row = term->col = -1;
        break;
      case Act::Notice:
        FuzzCheck(notice && term->row == rows && term->col == 0, "the notice off its row");
        term->row = term->col = -1;
        term->pen = -1;
        break;
    }
  }
}

// The terminal shows the screen: every cell it can show, and the cursor.
void CheckShows(const Tokens& tokens, const RenderStrings& rs, const Screen& s,
                const Terminal& term) {
  bool notice = rs.rows > 1 && rs.rows < ScreenRows && !rs.notice.empty();
  int rows = rs.rows - (notice ? 1 : 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < rs.cols; ++c) {
      const Cell& cell = s.cells[r][c];
      FuzzCheck(term.glyph[r][c] == tokens.glyphIds[cell.ch], "a cell shows another character");
      FuzzCheck(term.attr[r][c] == tokens.attrIds[cell.attr], "a cell shows other colours");
    }
  }
  int row = s.cursorRow < rows - 1 ? s.cursorRow : rows - 1;
  int col = s.cursorCol < rs.cols - 1 ? s.cursorCol : rs.cols - 1;
  FuzzCheck(term.row == row && term.col == col, "the terminal's cursor is not the screen's");
}

void CheckInRange(const Screen& s) {
  FuzzCheck(s.cursorRow >= 0 && s.cursorRow < ScreenRows, "cursor row off the screen");
  FuzzCheck(s.cursorCol >= 0 && s.cursorCol < ScreenCols, "cursor column off the screen");
  FuzzCheck(0 <= s.winTop && s.winTop <= s.winBottom && s.winBottom < ScreenRows,
            "window rows off the screen");
  FuzzCheck(0 <= s.winLeft && s.winLeft <= s.winRight && s.winRight < ScreenCols,
            "window columns off the screen");
}

void CheckInWindow(const Screen& s) {
  FuzzCheck(s.cursorRow >= s.winTop && s.cursorRow <= s.winBottom && s.cursorCol >= s.winLeft &&
                s.cursorCol <= s.winRight,
            "the screen's own call left the cursor outside the window");
}

// A 1-based row or column argument, a little past the screen both ways.
int Place(FuzzInput* in) { return static_cast<int>(FuzzByte(in) % 32) - 3; }

// One of the screen's own calls; true when it leaves the cursor in the window.
bool ScreenCall(FuzzInput* in, Screen* s) {
  switch (FuzzByte(in) % 6) {
    case 0: {
      int top = Place(in), left = Place(in) * 3, bottom = Place(in), right = Place(in) * 3;
      ScreenSetWindow(s, top, left, bottom, right);
      // Taken onto the screen, an inverted window is refused and leaves the
      // cursor where it was.
      return std::clamp(top, 1, ScreenRows) <= std::clamp(bottom, 1, ScreenRows) &&
             std::clamp(left, 1, ScreenCols) <= std::clamp(right, 1, ScreenCols);
    }
    case 1: {
      int row = Place(in), col = Place(in) * 3;
      ScreenGotoXY(s, row, col);
      return true;
    }
    case 2: {
      int fg = Place(in), bg = Place(in);
      ScreenSetColor(s, fg, bg);
      return false;
    }
    case 3:
      ScreenClearWindow(s);
      return true;
    case 4:
      ScreenClearToEol(s);
      return true;
    default: {
      int top = Place(in), left = Place(in) * 3, bottom = Place(in), right = Place(in) * 3;
      int lines = Place(in);
      ScreenScrollUp(s, top, left, bottom, right, lines, static_cast<unsigned char>(FuzzByte(in)));
      return false;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const TerminalKind& kind = ChooseTerminal(&in);
  const RenderStrings& rs = kind.rs;
  const Tokens& tokens = kind.tokens;
  Screen screen, shown;
  ScreenReset(&screen);
  AnsiState ansi;
  AnsiReset(&ansi);
  static Terminal term;
  term = Terminal{};
  bool first = true;
  int updates = 0;
  auto update = [&](bool full) {
    full = full || first;
    first = false;
    Obey(tokens, rs, RenderUpdate(shown, screen, full, rs), &term);
    CheckShows(tokens, rs, screen, term);
    shown = screen;
    ++updates;
  };
  while (FuzzLeft(in)) {
    unsigned kind = FuzzByte(&in);
    switch (kind & 3) {
      case 0:
      case 1:
        for (char c : FuzzBytes(&in, FuzzByte(&in) + 1)) {
          AnsiPut(&ansi, &screen, static_cast<unsigned char>(c));
          CheckInRange(screen);
        }
        break;
      case 2:
        ScreenWrite(&screen, FuzzBytes(&in, FuzzByte(&in) + 1));
        CheckInRange(screen);
        CheckInWindow(screen);
        break;
      default:
        if (ScreenCall(&in, &screen)) CheckInWindow(screen);
        CheckInRange(screen);
        break;
    }
    // Updates cost a whole screen's comparison: a few per input.
    if ((kind & 0x80) && updates < 16) update((kind & 0x40) != 0);
  }
  update(false);
  return 0;
}
