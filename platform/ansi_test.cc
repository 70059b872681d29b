/*
 * Feeds byte strings to the ANSI interpreter and checks the cursor, the cells and the attribute
 * they leave behind. Each test builds its console with Fresh, sends text through Feed and then
 * reads the Screen and AnsiState directly. Two tables cover cursor movement with text and the
 * colour sequences. The tests after them cover the interpreter's colour against the screen's own,
 * the text window, scrolling from the last cell, the cursor mark and cursors set out of range.
 */
#include "platform/ansi.h"

#include <gtest/gtest.h>

namespace {

struct Console {
  Screen screen;
  AnsiState ansi;
};

void Feed(Console* c, const std::string& bytes) {
  // Parser state stays in the console, so a sequence may begin in one call and end in the next.
  // The unsigned loop variable keeps bytes above 127 positive.
  for (unsigned char b : bytes) AnsiPut(&c->ansi, &c->screen, b);
}

Console Fresh() {
  Console c;
  ScreenReset(&c.screen);
  AnsiReset(&c.ansi);
  return c;
}

struct CursorRow {
  const char* name;
  // A std::string and not a char pointer, because one row holds a NUL that must count as a
  // character.
  std::string bytes;
  int row, col;      // 1-based cursor afterwards
  std::string row1;  // first 12 columns of row 1
};

TEST(Ansi, CursorAndTextTable) {
  const CursorRow rows[] = {
      {"plain text", "abc", 1, 4, "abc         "},
      {"position", "\x1b[5;10Hx", 5, 11, "            "},
      {"position with f", "\x1b[5;10fx", 5, 11, "            "},
      {"missing parameters are 1", "\x1b[;Hx\x1b[Hy", 1, 2, "y           "},
      {"only the row", "\x1b[3H", 3, 1, "            "},
      {"zero is 1", "\x1b[0;0Hq", 1, 2, "q           "},
      {"position clamped", "\x1b[99;200H", 25, 80, "            "},
      {"up down right left", "\x1b[10;10H\x1b[2A\x1b[3B\x1b[4C\x1b[D", 11, 13, "            "},
      {"moves stop at the edges", "\x1b[50A\x1b[50D", 1, 1, "            "},
      {"moves stop at the far edges", "\x1b[50B\x1b[500C", 25, 80, "            "},
      {"save and restore", "ab\x1b[s\x1b[9;9Hzz\x1b[uc", 1, 4, "abc         "},
      {"CR BS and BEL", "abcd\b\bX\rY\a", 1, 2, "YbXd        "},
      {"BS does not wrap back", "\nx\r\b\bz", 2, 2, "            "},
      {"LF keeps the column", "ab\ncd", 2, 5, "ab          "},
      {"NUL is a character", std::string("a\0b", 3), 1, 4, std::string("a\0b         ", 12)},
      {"wrap at column 80", std::string(80, '-') + "w", 2, 2, "------------"},
      {"clear and home", "abc\x1b[5;5H\x1b[2J", 1, 1, "            "},
      {"erase to end of line keeps cursor", "abcdef\x1b[1;3H\x1b[K", 1, 3, "ab          "},
      {"erase with 0", "abcdef\x1b[1;3H\x1b[0K", 1, 3, "ab          "},
      {"other erases ignored", "abcdef\x1b[1;3H\x1b[1K\x1b[J\x1b[2K", 1, 3, "abcdef      "},
      {"unknown final dropped", "\x1b[7hx\x1b[=7hy\x1b[?25lz", 1, 4, "xyz         "},
      {"ESC and a letter dropped",
       "\x1b"
       "cab",
       1, 3, "ab          "},
      {"unterminated ESC at the end", "ab\x1b", 1, 3, "ab          "},
      {"unterminated CSI at the end", "ab\x1b[12;", 1, 3, "ab          "},
      {"ESC ESC [ still a sequence", "\x1b\x1b[3Cx", 1, 5, "   x        "},
      {"control byte breaks a sequence", "\x1b[12\rab", 1, 3, "ab          "},
      {"1000-digit parameter capped", "\x1b[" + std::string(1000, '9') + "Bq", 25, 2,
       "            "},
      {"40 parameters", "\x1b[" + std::string(40, ';') + "5Hx", 1, 2, "x           "},
      {"40 numbered parameters",
       [] {
         std::string s = "\x1b[";
         for (int i = 0; i < 40; ++i) s += "12;";
         // The sixteenth semicolon sets tooMany, so later digits are dropped. H reads only the
         // first two parameters, both 12, hence row 12, column 12.
         return s + "H";
       }(),
       12, 12, "            "},
  };
  for (const CursorRow& r : rows) {
    SCOPED_TRACE(r.name);
    Console c = Fresh();
    Feed(&c, r.bytes);
    EXPECT_EQ(r.row, c.screen.cursorRow + 1);
    EXPECT_EQ(r.col, c.screen.cursorCol + 1);
    EXPECT_EQ(r.row1, ScreenRowText(c.screen, 1).substr(0, 12));
  }
}

struct ColourRow {
  std::string bytes;
  // Bits 0-2 are the foreground, bit 3 bright, bits 4-6 the background and bit 7 blink. For
  // example 1;32;44 gives 1Ah, and reverse keeps the 08h and swaps 2 and 1, giving 29h.
  unsigned char attr;
};

TEST(Ansi, GraphicsTable) {
  const ColourRow rows[] = {
      {"", 0x07},
      {"\x1b[0;1;31m", 0x0C},  // HiRed: ANSI red is PC colour 4, bright
      {"\x1b[0;31m", 0x04},    // Red
      {"\x1b[0;34m", 0x01},    // Blue
      {"\x1b[0;33m", 0x06},    // Brown
      {"\x1b[0;36m", 0x03},    // Cyan
      {"\x1b[0;1;37m", 0x0F},  // HiWhite
      {"\x1b[0;30m", 0x00},    // Black
      {"\x1b[44m", 0x17},      // OnBlue keeps the foreground
      {"\x1b[0;1;33m\x1b[47m", 0x7E},
      {"\x1b[1;5;37m", 0x8F},            // BlinkWhite
      {"\x1b[1;5;37m\x1b[0;40m", 0x07},  // OnBlack after it: all reset
      {"\x1b[5m", 0x87},
      {"\x1b[m", 0x07},
      {"\x1b[1;32;44m\x1b[m", 0x07},
      {"\x1b[1;32;44m\x1b[7m", 0x29},  // reverse swaps, keeps bright
      {"\x1b[32;44m\x1b[8m", 0x11},    // concealed
      {"\x1b[1;99;38;31m", 0x0C},      // unknown values skipped
  };
  for (const ColourRow& r : rows) {
    // PrintToString escapes the ESC bytes, so a failure message stays readable.
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    Console c = Fresh();
    // The extra x puts the attribute into a cell, which shows that written text really carries it.
    Feed(&c, r.bytes + "x");
    EXPECT_EQ(r.attr, c.ansi.attr);
    EXPECT_EQ(r.attr, c.screen.cells[0][0].attr);
  }
}

TEST(Ansi, ClearUsesAnsiColourNotScreenColour) {
  Console c = Fresh();
  c.screen.attr = 0x1E;
  Feed(&c, "\x1b[0;1;33m\x1b[44m\x1b[2J");
  EXPECT_EQ(0x1E, c.screen.cells[24][79].attr);
  // The screen's attribute now differs from the interpreter's 07h, so the cells show which of the
  // two was used.
  c.screen.attr = 0x70;
  // The clear left the cursor home, so X takes column 1 and the erase fills columns 2 to 80.
  Feed(&c, "\x1b[0mX\x1b[K");
  EXPECT_EQ(0x07, c.screen.cells[0][0].attr);
  EXPECT_EQ(0x07, c.screen.cells[0][79].attr);
}

TEST(Ansi, WritesIgnoreTheTextWindow) {
  Console c = Fresh();
  ScreenSetWindow(&c.screen, 1, 1, 23, 80);
  Feed(&c, "\x1b[24;1Hstatus\x1b[25;80H");
  EXPECT_EQ("status", ScreenRowText(c.screen, 24).substr(0, 6));
  Feed(&c, "\n");  // LF on row 25 scrolls the whole screen
  EXPECT_EQ("status", ScreenRowText(c.screen, 23).substr(0, 6));
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(c.screen, 25));
  EXPECT_EQ(24, c.screen.cursorRow);
  EXPECT_EQ(79, c.screen.cursorCol);
}

TEST(Ansi, LastCellWrapsAndScrolls) {
  Console c = Fresh();
  // Z is written first, then the column passes 80 and the screen scrolls at once. Z ends up on row
  // 24 and "top" is gone.
  Feed(&c, "top\x1b[25;80HZ");
  EXPECT_EQ("Z", ScreenRowText(c.screen, 24).substr(79));
  EXPECT_EQ(24, c.screen.cursorRow);
  EXPECT_EQ(0, c.screen.cursorCol);
  EXPECT_EQ("   ", ScreenRowText(c.screen, 1).substr(0, 3));
}

TEST(Ansi, LocalCursorMarkAndBackspace) {
  // The door's blinking cursor mark, then the blank and BS that remove it.
  Console c = Fresh();
  Feed(&c, "\x1b[0;1;32mab\x1b[1;5;37m_\x1b[0;40m\b");
  EXPECT_EQ('_', c.screen.cells[0][2].ch);
  EXPECT_EQ(0x8F, c.screen.cells[0][2].attr);
  EXPECT_EQ(2, c.screen.cursorCol);
  EXPECT_EQ(0x07, c.ansi.attr);
  // The blank overwrites the mark and moves the cursor to column index 3; BS brings it back to 2.
  Feed(&c, " \b");
  EXPECT_EQ(' ', c.screen.cells[0][2].ch);
  EXPECT_EQ(2, c.screen.cursorCol);
}

TEST(Ansi, HostileBytesNeverWriteOutOfRange) {
  // Every byte value after every kind of start, from a cursor left out of range.
  Console c = Fresh();
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) {
      c.screen.cursorRow = (b % 3 == 0) ? 99 : -7;
      c.screen.cursorCol = (b % 2 == 0) ? 500 : -1;
      // Restoring the cursor must clamp this row, since ESC[u goes through MoveTo.
      c.ansi.savedRow = 1000;
      // Even rounds send ESC alone before the byte, odd rounds ESC and [.
      Feed(&c, std::string("\x1b[", round % 2 ? 2 : 1) + std::string(1, static_cast<char>(b)));
      // The leading ESC also breaks off a sequence the tested byte left open. The long number is
      // capped at 999, and the 99 lies past the sixteenth parameter, so K still sees 0 and erases.
      Feed(&c, "\x1b[u\x1b[99999999999999999999A\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;99K");
      ASSERT_GE(c.screen.cursorRow, 0);
      ASSERT_LT(c.screen.cursorRow, ScreenRows);
      ASSERT_GE(c.screen.cursorCol, 0);
      ASSERT_LT(c.screen.cursorCol, ScreenCols);
    }
  }
}

}  // namespace
