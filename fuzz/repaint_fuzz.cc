// The bytes compact output sends the caller: from any picture to any other.
// Properties: the tests' terminal emulator (libvterm) shows each drawing as
// the platform's model of a terminal has it; a terminal that takes the bytes
// (the model, and the emulator) shows exactly the second picture, the cursor
// and its pending wrap included, and the model knows all of it, so nothing
// was sent that terminals take differently;
// only the sequences every ANSI terminal has go out (cursor moves, ESC[K,
// ESC[2J, colours), and on a telnet line a CR alone as CR NUL; the colours it is left in are the
// ones reported; and a picture brought to itself costs nothing.
//
// Input: one byte choosing the line's costs (one byte a character, UTF-8,
// telnet), then two drawings separated by a 0xFF byte, each a list of steps
// that the door's own output is made of: text, ESC[r;cH, the door's colours,
// CR LF, BS, ESC[K, a clear, moves.

#include <string>

#include "fuzz/fuzz.h"
#include "platform/picture.h"
#include "platform/repaint.h"
#include "tests/harness/harness.h"

namespace {

// The door's colours as the driver sends them: a reset never leaves the
// terminal's own colours.
const char* const Colours[] = {
    "0;1;31;40", "0;1;32;40", "0;1;33;40", "0;1;34;40", "0;1;35;40", "0;1;36;40", "0;1;37;40",
    "0;31;40",   "0;32;40",   "0;33;40",   "0;34;40",   "0;35;40",   "0;36;40",   "0;37;40",
    "0;30;40",   "47",        "44",        "5",         "1;5;37",    "0;37;44",   "0;1;33;41",
};

// The ANSI bytes of one drawing on a cleared screen, taken from the input up
// to a 0xFF byte.
std::string Drawing(FuzzInput* in) {
  std::string out;
  while (FuzzLeft(*in)) {
    unsigned op = FuzzByte(in);
    if (op == 0xFF) break;
    unsigned arg = FuzzByte(in);
    switch (op % 12) {
      case 0:
      case 1:
      case 2:
        for (unsigned i = 0; i <= arg % 16; ++i) {
          unsigned char c = static_cast<unsigned char>(FuzzByte(in));
          out += static_cast<char>(c < 0x20 || c == 0x7F ? ' ' : c);
        }
        break;
      case 3:
        out += "\x1b[" + std::to_string(arg % 25 + 1) + ";" +
               std::to_string(FuzzByte(in) % 80 + 1) + "H";
        break;
      case 4:
        out += "\x1b[" + std::string(Colours[arg % (sizeof Colours / sizeof *Colours)]) + "m";
        break;
      case 5:
        out += "\r\n";
        break;
      case 6:
        out += "\b";
        break;
      case 7:
        out += "\x1b[K";
        break;
      case 8:
        if (arg % 4 == 0) out += "\x1b[2J\x1b[H";
        break;
      case 9:
        out += "\x1b[" + std::to_string(arg % 30) + "ABCD"[arg / 30 % 4];
        break;
      case 10:
        out += std::string(arg % 90, ' ');
        break;
      default:
        out += std::string(arg % 90, static_cast<char>(0xCD));
        break;
    }
  }
  return out;
}

bool SamePicture(const Picture& a, const Picture& b) {
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      if (a.cells[r][c].ch != b.cells[r][c].ch || a.cells[r][c].attr != b.cells[r][c].attr) {
        return false;
      }
    }
  }
  return a.row == b.row && a.col == b.col && a.wrapPending == b.wrapPending;
}

// Whether the emulator shows the picture: each cell's character and colours
// (of a blank its background alone), and the cursor.
bool EmulatorShows(const Emulator& e, const Picture& p) {
  for (int r = 0; r < ScreenRows; ++r) {
    std::string row = EmulatorRow(e, r + 1);
    std::string want;
    for (int c = 0; c < ScreenCols; ++c) want += static_cast<char>(p.cells[r][c].ch);
    if (row != Utf8(want)) return false;
    for (int c = 0; c < ScreenCols; ++c) {
      const Cell& cell = p.cells[r][c];
      int fg = 0, bg = 0;
      EmulatorCellColor(e, r + 1, c + 1, &fg, &bg);
      if (bg != (cell.attr >> 4 & 7)) return false;
      if (cell.ch == ' ') continue;
      if (fg != (cell.attr & 15) || EmulatorCellBlinks(e, r + 1, c + 1) != (cell.attr >= 0x80)) {
        return false;
      }
    }
  }
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  return row == p.row + 1 && col == p.col + 1;
}

// Only ESC [ digits and ';' and one of H A B C D K J m, J with 2 alone;
// otherwise CR, LF, BS, NUL (after a telnet line's CR) and characters.
bool OnlyCommonSequences(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
      size_t j = i + 2;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      if (j >= bytes.size()) return false;
      std::string final(1, bytes[j]);
      if (std::string("HABCDKm").find(final) == std::string::npos &&
          bytes.substr(i, j - i + 1) != "\x1b[2J") {
        return false;
      }
      i = j;
    } else if (c < 0x20 && c != '\r' && c != '\n' && c != 8 && c != 0) {
      return false;
    } else if (c == 0x7F) {
      return false;
    }
  }
  return true;
}

// On a telnet line every CR has an LF or a NUL after it.
bool TelnetCarriageReturns(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' &&
        (i + 1 == bytes.size() || (bytes[i + 1] != '\n' && bytes[i + 1] != 0))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned line = FuzzByte(&in) % 3;
  RepaintCosts costs = RepaintPlainCosts();
  for (int c = 0x80; c < 256; ++c) {
    if (line == 1) costs.glyph[c] = c >= 0xB0 && c <= 0xDF ? 3 : 2;
  }
  if (line == 2) {
    costs.glyph[255] = 2;
    costs.crNul = true;
  }
  const std::string cleared = "\x1b[0;37;40m\x1b[2J\x1b[H";
  std::string first = Drawing(&in), second = Drawing(&in);
  Picture from = PictureCleared(first);
  Picture to = PictureCleared(second);
  // A drawing that ends where terminals differ is no picture to send.
  if (!PictureSettled(from) || !PictureSettled(to)) return 0;
  static Emulator e;
  EmulatorOpen(&e, true);
  EmulatorFeed(&e, cleared + second);
  FuzzCheck(EmulatorShows(e, to), "the emulator shows a drawing otherwise than the model");
  EmulatorOpen(&e, true);
  EmulatorFeed(&e, cleared + first);
  FuzzCheck(EmulatorShows(e, from), "the emulator shows a drawing otherwise than the model");
  std::string bytes;
  PicturePen pen = Repaint(from, to, costs, &bytes);
  FuzzCheck(OnlyCommonSequences(bytes), "a sequence not every terminal has");
  FuzzCheck(!costs.crNul || TelnetCarriageReturns(bytes), "a CR alone on a telnet line");
  EmulatorFeed(&e, bytes);
  FuzzCheck(EmulatorShows(e, to), "the emulator shows another picture");
  Picture shown = from;
  PicturePutAll(&shown, bytes);
  FuzzCheck(PictureSettled(shown), "the terminal was sent something terminals take differently");
  FuzzCheck(SamePicture(shown, to), "the terminal shows another picture");
  FuzzCheck(shown.pen == pen, "the colours left are not the ones reported");
  std::string none;
  Repaint(to, to, costs, &none);
  FuzzCheck(none.empty(), "bytes for a picture that is there already");
  return 0;
}
