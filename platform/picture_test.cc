#include "platform/picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Picture After(const std::string& bytes) {
  Picture p;
  PictureReset(&p);
  PicturePutAll(&p, bytes);
  return p;
}

TEST(Picture, KnownFromAClearInKnownColoursAndAPlacedCursor) {
  Picture p = After("");
  EXPECT_FALSE(PictureSettled(p));
  // Some terminals home the cursor on a clear, some leave it.
  p = After("\x1b[0;37;40m\x1b[2J");
  EXPECT_EQ(0, p.unknownCells);
  EXPECT_FALSE(p.cursorKnown);
  p = PictureCleared();
  EXPECT_TRUE(PictureSettled(p));
  EXPECT_EQ(0, p.pen.unknown);
  // A clear in the terminal's own background knows nothing.
  p = After("\x1b[0m\x1b[2J\x1b[H");
  EXPECT_EQ(ScreenRows * ScreenCols, p.unknownCells);
}

TEST(Picture, CursorAsEveryTerminalMovesIt) {
  struct Row {
    const char* name;
    std::string bytes;
    bool known;
    int row, col;
    bool wrapPending;
    bool cellsKnown;
  } rows[] = {
      {"the last column keeps the cursor", "\x1b[1;80HX", true, 0, 79, true, true},
      {"the next character starts the next row", "\x1b[1;80HXY", true, 1, 1, false, true},
      {"CR from past the last column", "\x1b[1;80HX\r", true, 0, 0, false, true},
      {"BS from past the last column", "\x1b[1;80HX\b", false, 0, 0, false, true},
      {"LF from past the last column", "\x1b[1;80HX\n", false, 0, 0, false, false},
      {"ESC[C from past the last column", "\x1b[1;80HX\x1b[C", false, 0, 0, false, true},
      {"moves stop at the edges", "\x1b[5;5H\x1b[99A\x1b[99D", true, 0, 0, false, true},
      {"ESC[H without numbers", "\x1b[7;7H\x1b[;5H", true, 0, 4, false, true},
      {"BS stops at the first column", "\x1b[3;1H\b", true, 2, 0, false, true},
      {"a position off the screen", "\x1b[26;1H", false, 0, 0, false, true},
      {"ESC[u: terminals differ", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[u", false, 0, 0, false, true},
      {"a tab", "a\tb", false, 0, 0, false, false},
      {"ESC 7",
       "\x1b"
       "7",
       false, 0, 0, false, false},
      {"a private mode", "\x1b[?25l", false, 0, 0, false, false},
      {"NUL and a bell show nothing", std::string("a\0\a", 3), true, 0, 1, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Picture p = PictureCleared(r.bytes);
    EXPECT_EQ(r.known, p.cursorKnown);
    EXPECT_EQ(r.cellsKnown, p.unknownCells == 0);
    if (!r.known) continue;
    EXPECT_EQ(r.row, p.row);
    EXPECT_EQ(r.col, p.col);
    EXPECT_EQ(r.wrapPending, p.wrapPending);
  }
  // A saved cursor, or a bell, must reach the terminal itself.
  EXPECT_TRUE(PictureCleared("\x1b[3;3H\x1b[s").mustPass);
  EXPECT_TRUE(PictureCleared("\a").mustPass);
  EXPECT_FALSE(PictureCleared(std::string(1, '\0')).mustPass);
}

TEST(Picture, TheLastRowScrollsInThePensBackground) {
  Picture p = PictureCleared("top\x1b[25;80HX\x1b[44mY");
  EXPECT_EQ(' ', p.cells[0][0].ch);  // "top" scrolled off
  EXPECT_EQ('X', p.cells[23][79].ch);
  EXPECT_EQ('Y', p.cells[24][0].ch);
  EXPECT_EQ(0x10, p.cells[24][1].attr);  // blank on blue
  EXPECT_EQ(24, p.row);
  EXPECT_EQ(1, p.col);
  EXPECT_TRUE(PictureSettled(p));
}

TEST(Picture, ColoursAndTheirLooks) {
  // Bright yellow on blue, a blank that keeps its background alone.
  Picture p = PictureCleared("\x1b[0;1;33;44mA \x1b[5mB");
  EXPECT_EQ(0x1E, p.cells[0][0].attr);
  EXPECT_EQ(0x10, p.cells[0][1].attr);
  EXPECT_EQ(0x9E, p.cells[0][2].attr);
  // After ESC[0m the colours are the terminal's own until set again: a
  // character is unknown, a blank too until the background is set.
  p = PictureCleared("\x1b[0mB \x1b[40m \x1b[36mC");
  EXPECT_FALSE(p.known[0][0]);
  EXPECT_FALSE(p.known[0][1]);
  EXPECT_TRUE(p.known[0][2]);
  EXPECT_TRUE(p.known[0][3]);
  EXPECT_EQ(0x03, p.cells[0][3].attr);
  // Colours the door never sends: nothing known of what follows.
  p = PictureCleared("\x1b[7mR");
  EXPECT_EQ(0xFF, p.pen.unknown);
  EXPECT_FALSE(p.known[0][0]);
  // ESC[K erases in the pen's background, the cursor stays.
  p = PictureCleared("abc\x1b[1;2H\x1b[41m\x1b[K");
  EXPECT_EQ('a', p.cells[0][0].ch);
  EXPECT_EQ(0x40, p.cells[0][1].attr);
  EXPECT_EQ(0x40, p.cells[0][79].attr);
  EXPECT_EQ(1, p.col);
}

}  // namespace
