/*
 * Plays the caller's terminal: EmulatorFeed passes bytes to a libvterm terminal, and the other
 * functions read its screen back as UTF-8 text, PC colours, blink and cursor position. In CP437
 * mode the bytes are turned into UTF-8 on the way in. Rows and columns count from 1 here and from
 * 0 in libvterm, so each reader converts. While no terminal is open, feeding does nothing and the
 * readers return blanks, -1, false or position 0,0.
 */
#include "tests/harness/emulator.h"

#include <vterm.h>

namespace {

constexpr int Rows = EmulatorRows;
constexpr int Cols = EmulatorCols;

// CP437 as Unicode, kept here on its own so that the tests do not read the
// screens through the code they test.
constexpr char32_t LowGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t HighGlyphs[128] = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

// Picks the length by the size of the code point and puts six bits in each following byte. U+2588
// takes the three-byte branch and gives E2 96 88.
void AppendUtf8(std::string* out, char32_t u) {
  if (u < 0x80) {
    *out += static_cast<char>(u);
  } else if (u < 0x800) {
    *out += static_cast<char>(0xC0 | (u >> 6));
    *out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    *out += static_cast<char>(0xE0 | (u >> 12));
    *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (u >> 18));
    *out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Control codes a terminal acts on; every other code below 32 shows its glyph.
bool ActsOn(unsigned char c) {
  // 27 has to be here, or escape sequences would be drawn as arrows instead of reaching libvterm.
  // EmulatorFeed handles 12 before it asks.
  return c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 27;
}

// ANSI colour index 0-7 (red = 1) to the PC's order (blue = 1).
constexpr int PcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Gives 0-15 in PC order, or -1 for a default colour, a direct RGB colour or a palette index from
// 16 up.
int PcColor(const VTermColor& c, bool bold, bool isFg) {
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  int idx = c.indexed.idx;
  if (idx >= 16) return -1;
  // Red, index 1, becomes 4, and bright red, index 9, becomes 12.
  int pc = PcOfAnsi[idx & 7] + (idx >= 8 ? 8 : 0);
  // Bold raises a dark foreground by 8, so yellow 6 becomes 14. The pc < 8 test keeps a colour
  // that is already bright within 0-15.
  if (isFg && bold && pc < 8) pc += 8;
  return pc;
}

}  // namespace

void EmulatorOpen(Emulator* e, bool cp437) {
  // Frees the terminal of an earlier open, so `e` must hold either a null or a live pointer on
  // entry.
  EmulatorClose(e);
  VTerm* vt = vterm_new(Rows, Cols);
  // UTF-8 in both modes, as CP437 input has been converted by the time libvterm sees it.
  vterm_set_utf8(vt, 1);
  VTermState* state = vterm_obtain_state(vt);
  vterm_state_set_bold_highbright(state, 0);  // bold is read back as +8 below
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  e->vt = vt;
  e->screen = screen;
  e->cp437 = cp437;
}

void EmulatorClose(Emulator* e) {
  // vterm_free releases the screen along with the terminal, so that pointer is merely cleared.
  if (e->vt != nullptr) vterm_free(static_cast<VTerm*>(e->vt));
  e->vt = nullptr;
  e->screen = nullptr;
}

void EmulatorFeed(Emulator* e, const std::string& bytes) {
  if (e->vt == nullptr) return;
  std::string in;
  if (e->cp437) {
    for (unsigned char c : bytes) {
      if (c == 12) {
        in += "\x1b[2J\x1b[H";  // a BBS terminal clears and homes on a form feed
      } else if (c >= 0x80) {
        // The loop's unsigned char matters here: a signed one would be negative for these bytes
        // and miss this branch. 0xC4 reads entry 68, U+2500.
        AppendUtf8(&in, HighGlyphs[c - 0x80]);
      } else if (c < 32 && !ActsOn(c)) {
        AppendUtf8(&in, LowGlyphs[c]);
      } else {
        in += static_cast<char>(c);
      }
    }
  } else {
    in = bytes;
  }
  VTerm* vt = static_cast<VTerm*>(e->vt);
  // libvterm keeps its parser state between calls, so an escape sequence may be split over two
  // feeds.
  vterm_input_write(vt, in.data(), in.size());
  // Answers to status requests: nobody reads them.
  char sink[256];
  // Read until empty, so that answers do not pile up in libvterm's output buffer.
  while (vterm_output_read(vt, sink, sizeof sink) > 0) {
  }
}

std::string EmulatorRow(const Emulator& e, int row) {
  std::string out;
  if (e.screen == nullptr || row < 1 || row > Rows) return std::string(Cols, ' ');
  const VTermScreen* screen = static_cast<const VTermScreen*>(e.screen);
  for (int col = 0; col < Cols; ++col) {
    VTermScreenCell cell{};
    VTermPos pos{row - 1, col};
    vterm_screen_get_cell(screen, pos, &cell);
    // A cell holding no character still yields a blank, which keeps later text in its column.
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    // A cell can hold a base character followed by combining ones.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(&out, cell.chars[i]);
    }
    // A wide character covers the next column too, so that column is skipped.
    if (cell.width > 1) col += cell.width - 1;
  }
  return out;
}

std::string EmulatorText(const Emulator& e) {
  std::string out;
  for (int row = 1; row <= Rows; ++row) {
    if (row > 1) out += '\n';
    out += EmulatorRow(e, row);
  }
  return out;
}

void EmulatorCursor(const Emulator& e, int* row, int* col) {
  *row = 0;
  *col = 0;
  if (e.vt == nullptr) return;
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(static_cast<VTerm*>(e.vt)), &pos);
  *row = pos.row + 1;
  *col = pos.col + 1;
}

void EmulatorCellColor(const Emulator& e, int row, int col, int* fg, int* bg) {
  *fg = -1;
  *bg = -1;
  // A position off the screen leaves both at -1, the same value a default colour gives.
  if (e.screen == nullptr || row < 1 || row > Rows || col < 1 || col > Cols) return;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  vterm_screen_get_cell(static_cast<const VTermScreen*>(e.screen), pos, &cell);
  *fg = PcColor(cell.fg, cell.attrs.bold != 0, true);
  *bg = PcColor(cell.bg, false, false);
}

bool EmulatorCellBlinks(const Emulator& e, int row, int col) {
  if (e.screen == nullptr || row < 1 || row > Rows || col < 1 || col > Cols) return false;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  vterm_screen_get_cell(static_cast<const VTermScreen*>(e.screen), pos, &cell);
  return cell.attrs.blink != 0;
}

// Returns the topmost match, and the leftmost within that row. Text running over a row's end is
// not found, and without a match `row` and `col` stay untouched.
bool EmulatorFind(const Emulator& e, const std::string& text, int* row, int* col) {
  for (int r = 1; r <= Rows; ++r) {
    std::string line = EmulatorRow(e, r);
    size_t at = line.find(text);
    if (at == std::string::npos) continue;
    int c = 1;
    for (size_t i = 0; i < at; ++i) {
      // `at` counts bytes, but the column counts characters, so UTF-8 continuation bytes
      // (10xxxxxx) are passed over. After three line-drawing characters and a blank, `at` is 10
      // and the column 5.
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++c;
    }
    *row = r;
    *col = c;
    return true;
  }
  return false;
}

// Converts expected text for comparison with screen rows. Unlike EmulatorFeed it acts on no
// control code: 13 becomes the note U+266A, and only 0 stays as it is.
std::string Utf8(const std::string& cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c >= 0x80) {
      AppendUtf8(&out, HighGlyphs[c - 0x80]);
    } else if (c >= 1 && c < 32) {
      AppendUtf8(&out, LowGlyphs[c]);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
