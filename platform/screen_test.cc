/*
 * Drives the in-memory screen through its public procedures and reads back cells, row text and
 * cursor. Arguments and row numbers are mostly 1-based, while the cursor, window fields, cell
 * indexes and ScreenScrollUp are 0-based, so expected values often differ by one from the call
 * above them. Each test resets its own screen and leaves ConsoleScreen alone.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace {

std::string Row(const Screen& s, int row, int width = 10) {
  return ScreenRowText(s, row).substr(0, width);
}

TEST(Screen, WriteWrapsAtWindowEdgeAndScrollsOnlyTheWindow) {
  Screen s;
  ScreenReset(&s);
  ScreenWrite(&s, "status");
  ScreenSetWindow(&s, 2, 3, 4, 6);  // 3 rows of 4 columns
  // Fourteen characters fill three rows and start a fourth: M wraps at the bottom and scrolls
  // "abcd" out. The cursor ends two columns past the window's left edge, at 2 + 2 = 4.
  ScreenWrite(&s, "abcdEFGHijklMN");
  EXPECT_EQ("status    ", Row(s, 1));
  EXPECT_EQ("  EFGH    ", Row(s, 2));
  EXPECT_EQ("  ijkl    ", Row(s, 3));
  EXPECT_EQ("  MN      ", Row(s, 4));
  EXPECT_EQ(3, s.cursorRow);
  EXPECT_EQ(4, s.cursorCol);
}

TEST(Screen, FullRowFollowedByLineEndMovesDownOnce) {
  // The door's status rows: 80 characters and a line end on row 24, then 80
  // characters on row 25, in a window of rows 24-25. Nothing may scroll.
  Screen s;
  ScreenReset(&s);
  ScreenSetWindow(&s, 24, 1, 25, 80);
  ScreenWrite(&s, std::string(80, 'a') + "\r\n" + std::string(80, 'b'));
  EXPECT_EQ(std::string(80, 'a'), ScreenRowText(s, 24));
  EXPECT_EQ(std::string(80, 'b'), ScreenRowText(s, 25));
  EXPECT_EQ(24, s.cursorRow);
  EXPECT_EQ(79, s.cursorCol);
  ScreenWrite(&s, "c");  // only the next character wraps, and scrolls
  EXPECT_EQ(std::string(80, 'b'), ScreenRowText(s, 24));
  EXPECT_EQ("c         ", Row(s, 25));
}

TEST(Screen, ControlCharacters) {
  Screen s;
  ScreenReset(&s);
  ScreenSetWindow(&s, 1, 5, 25, 80);
  // The first two BS go back to b, which X replaces. Of the next four, two reach the left edge and
  // two do nothing, so Y replaces a.
  ScreenWrite(&s, "abc\b\bX\b\b\b\bY\a\nQ\rR");
  EXPECT_EQ("    YXc   ", Row(s, 1));  // BS stops at the window's left edge
  EXPECT_EQ("    RQ    ", Row(s, 2));  // LF keeps the column, CR goes to the edge
}

TEST(Screen, ClearWindowAndClearToEolUseCurrentColourAndStayInWindow) {
  Screen s;
  ScreenReset(&s);
  // A full row leaves its wrap pending, so each write starts on the next row and the 25th does not
  // scroll.
  for (int r = 1; r <= 25; ++r) ScreenWrite(&s, std::string(80, 'x'));
  ScreenSetWindow(&s, 1, 1, 23, 80);
  ScreenSetColor(&s, 14, 1);
  ScreenClearWindow(&s);
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(s, 23));
  EXPECT_EQ(0x1E, s.cells[22][79].attr);
  EXPECT_EQ(std::string(80, 'x'), ScreenRowText(s, 24));
  EXPECT_EQ(0x07, s.cells[23][0].attr);
  EXPECT_EQ(0, s.cursorRow);

  ScreenSetWindow(&s, 24, 11, 25, 20);
  // Column 5 of a window starting at column 11 is screen column 15. Erasing runs from there to the
  // window's edge at column 20, which makes six blanks.
  ScreenGotoXY(&s, 1, 5);
  ScreenClearToEol(&s);
  EXPECT_EQ("xxxxxxxxxxxxxx      xxx", ScreenRowText(s, 24).substr(0, 23));
}

TEST(Screen, ClearAllClearsPastAnyWindowAndKeepsTheWholeScreenAsWindow) {
  Screen s;
  ScreenReset(&s);
  for (int r = 1; r <= 25; ++r) ScreenWrite(&s, std::string(80, 'x'));
  ScreenSetWindow(&s, 24, 11, 25, 20);
  ScreenSetColor(&s, 14, 1);
  // The window is widened before the fill, so cells outside the small window are cleared too. The
  // colour set earlier survives: 14 | (1 << 4) = 0x1E.
  ScreenClearAll(&s);
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(s, 1));
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(s, 25));
  EXPECT_EQ(0x1E, s.cells[0][0].attr);
  EXPECT_EQ(0x1E, s.cells[24][79].attr);
  EXPECT_EQ(0, s.cursorRow);
  EXPECT_EQ(0, s.cursorCol);
  EXPECT_EQ(24, s.winBottom);
  EXPECT_EQ(79, s.winRight);
}

TEST(Screen, ScrollUpMovesOnlyTheRectangle) {
  Screen s;
  ScreenReset(&s);
  for (char c : std::string("ABCDE")) ScreenWrite(&s, std::string(80, c));
  // Columns 3-5 of rows 3 and 4 move up one row, and row 4 gets blanks there in attribute 0x00.
  ScreenScrollUp(&s, 1, 2, 3, 4, 1, 0x00);  // rows 2-4, columns 3-5 (1-based)
  EXPECT_EQ("AAAAAA", Row(s, 1, 6));
  EXPECT_EQ("BBCCCB", Row(s, 2, 6));
  EXPECT_EQ("CCDDDC", Row(s, 3, 6));
  EXPECT_EQ("DD   D", Row(s, 4, 6));
  EXPECT_EQ(0x00, s.cells[3][2].attr);
  EXPECT_EQ("EEEEEE", Row(s, 5, 6));
  EXPECT_EQ(4, s.cursorRow);  // the cursor does not move
  EXPECT_EQ(79, s.cursorCol);

  ScreenScrollUp(&s, 0, 0, 4, 79, 0, 0x07);  // 0 lines: the window is cleared
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(std::string(80, ' '), ScreenRowText(s, r));
}

TEST(Screen, OutOfRangeArgumentsAreClamped) {
  Screen s;
  ScreenReset(&s);
  // Each edge is clamped on its own, which gives the whole screen.
  ScreenSetWindow(&s, -5, 0, 99, 200);
  EXPECT_EQ(0, s.winTop);
  EXPECT_EQ(24, s.winBottom);
  EXPECT_EQ(79, s.winRight);
  ScreenSetWindow(&s, 10, 1, 5, 80);  // inverted: refused
  EXPECT_EQ(0, s.winTop);
  ScreenGotoXY(&s, 1000, -1000);
  EXPECT_EQ(24, s.cursorRow);
  EXPECT_EQ(0, s.cursorCol);
  // This becomes a scroll of the whole screen by its full height of 25, and the inverted rectangle
  // after it returns before touching a cell.
  ScreenScrollUp(&s, -3, -3, 400, 400, 1000, 0x07);
  ScreenScrollUp(&s, 5, 5, 2, 2, 1, 0x07);
  ScreenSetColor(&s, 99, -4);
  EXPECT_EQ(0x0F, s.attr);
  s.cursorRow = 500;  // a cursor moved out by hand is pulled back in
  s.cursorCol = -3;
  ScreenWrite(&s, "z");
  EXPECT_EQ('z', s.cells[24][0].ch);
  // A row outside 1-25 gives an empty string, not 80 blanks.
  EXPECT_EQ("", ScreenRowText(s, 0));
  EXPECT_EQ("", ScreenRowText(s, 26));
}

}  // namespace
