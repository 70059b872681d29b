/*
 * Feeds byte strings to the emulator and checks the text, cursor and colours it reports back. The
 * fixture opens a fresh CP437 screen for each of its tests and closes it afterwards, so nothing
 * carries over between them. The UTF-8 test needs the other input mode and therefore opens and
 * closes its own emulator.
 */
#include "tests/harness/emulator.h"

#include <gtest/gtest.h>

namespace {

struct EmulatorTest : testing::Test {
  Emulator e;
  void SetUp() override { EmulatorOpen(&e, true); }
  void TearDown() override { EmulatorClose(&e); }
};

TEST_F(EmulatorTest, Cp437BoxAndGlyphsArriveAsUnicode) {
  EmulatorFeed(&e, "\xC9\xCD\xBB\r\n\xBA\x01\xB0\xBA\r\n\xC8\xC4\xBC");
  // Lengths are in bytes: three box characters of three UTF-8 bytes each make 9.
  EXPECT_EQ("╔═╗", EmulatorRow(e, 1).substr(0, 9));
  EXPECT_EQ("║☺░║", EmulatorRow(e, 2).substr(0, 12));
  EXPECT_EQ("╚─╝", EmulatorRow(e, 3).substr(0, 9));
  EXPECT_EQ("╔═╗║☺", Utf8("\xC9\xCD\xBB\xBA\x01"));
  EXPECT_EQ(80u + 2u * 3u, EmulatorRow(e, 1).size());  // 80 cells, trailing blanks kept
}

TEST_F(EmulatorTest, ControlCodesActAndFormFeedClearsAndHomes) {
  // The backspace puts the cursor back on the c, which X overwrites; the bell takes no cell.
  EmulatorFeed(&e, "abc\bX\r\nline two\x07");
  EXPECT_EQ("abX ", EmulatorRow(e, 1).substr(0, 4));
  EXPECT_EQ("line two", EmulatorRow(e, 2).substr(0, 8));
  EmulatorFeed(&e,
               "\x0c"
               "top");
  EXPECT_EQ("top", EmulatorRow(e, 1).substr(0, 3));
  EXPECT_EQ(std::string(80, ' '), EmulatorRow(e, 2));
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  EXPECT_EQ(1, row);
  EXPECT_EQ(4, col);
}

TEST_F(EmulatorTest, ColoursReadBackAsPcNumbers) {
  struct Case {
    const char* sgr;
    int fg, bg;
  } cases[] = {
      {"\x1b[0;1;37m\x1b[44m", 15, 1},  // HiWhite on blue: the lightbar
      {"\x1b[0;30m\x1b[47m", 0, 7},     // black on white: a menu item
      {"\x1b[0;31m", 4, -1},            // red is PC 4
      {"\x1b[0;1;34m", 9, -1},          // bright blue
      {"\x1b[0;33m", 6, -1},            // brown
      {"\x1b[0;1;36m", 11, -1},
      {"\x1b[93m", 14, -1},  // bright colours sent as 90-97
      {"\x1b[0m", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sgr + 1);
    // Homing first puts each X in cell 1,1. Attributes persist between cases, so the one without a
    // leading 0, 93, still has bold on.
    EmulatorFeed(&e, std::string("\x1b[H") + c.sgr + "X");
    int fg = 0, bg = 0;
    EmulatorCellColor(e, 1, 1, &fg, &bg);
    EXPECT_EQ(c.fg, fg);
    EXPECT_EQ(c.bg, bg);
  }
}

TEST_F(EmulatorTest, CursorPositionAndFind) {
  EmulatorFeed(&e,
               "\x1b[6;27H\xBA"
               "Post");
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  EXPECT_EQ(6, row);
  // The box character takes column 27 and Post 28 to 31, leaving the cursor at 32.
  EXPECT_EQ(32, col);
  ASSERT_TRUE(EmulatorFind(e, "Post", &row, &col));
  EXPECT_EQ(6, row);
  EXPECT_EQ(28, col);  // columns count characters, not UTF-8 bytes
  EXPECT_FALSE(EmulatorFind(e, "Quit", &row, &col));
}

TEST(Emulator, Utf8ConsoleSplitAcrossFeeds) {
  Emulator e;
  EmulatorOpen(&e, false);
  std::string box = "╔═╗";
  // Four bytes are the first character and one byte of the second, so the decoder must keep the
  // partial sequence until the next feed.
  EmulatorFeed(&e, box.substr(0, 4));
  EmulatorFeed(&e, box.substr(4));
  EXPECT_EQ("╔═╗", EmulatorRow(e, 1).substr(0, 9));
  EmulatorClose(&e);
}

}  // namespace
