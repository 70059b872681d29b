/*
 * Compares the bytes the renderer returns with strings worked out by hand, so the order of moves,
 * attributes and glyphs counts as much as their content. Screens are filled through the screen
 * procedures or by setting cells directly, then passed as the shown and the wanted state. Most
 * expectations rest on the default ECMA-48 strings; the tests for ASCII, line drawing and small
 * terminals alter that set, and the one without colours starts from empty strings.
 */
#include "platform/render.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

RenderStrings Ecma() {
  RenderStrings rs;
  RenderStringsDefault(&rs);
  return rs;
}

TEST(Render, UnchangedScreenSendsNothing) {
  RenderStrings rs = Ecma();
  Screen s;
  ScreenReset(&s);
  ScreenWrite(&s, "hello");
  EXPECT_EQ("", RenderUpdate(s, s, false, rs));
}

TEST(Render, OneChangedCellIsOneShortUpdate) {
  RenderStrings rs = Ecma();
  Screen before, after;
  ScreenReset(&before);
  after = before;
  // Attribute 0x1E is foreground 14 on background 1. 14 & 7 = 6 maps to ANSI 3 (33) with bold for
  // the bright bit, and 1 maps to ANSI 4 (44). The cursor is still at the top left, hence the
  // closing move.
  after.cells[4][9] = Cell{201, 0x1E};  // ╔ yellow on blue
  EXPECT_EQ("\x1b[5;10H\x1b[0m\x1b[1m\x1b[33m\x1b[44m╔\x1b[1;1H",
            RenderUpdate(before, after, false, rs));
}

TEST(Render, CursorOnlyMoveAndRunsWithoutRedundantMoves) {
  RenderStrings rs = Ecma();
  Screen before;
  ScreenReset(&before);
  Screen after = before;
  after.cursorRow = 2;
  after.cursorCol = 3;
  EXPECT_EQ("\x1b[3;4H", RenderUpdate(before, after, false, rs));

  ScreenWrite(&after, "ab");  // cursor ends just after the text: no move back
  // The text starts at 0-based column 3 and leaves both cursors at column 5, so only the first
  // cell needs a move.
  EXPECT_EQ("\x1b[3;4H\x1b[0m\x1b[37m\x1b[40mab", RenderUpdate(before, after, false, rs));
}

TEST(Render, FullRedrawDrawsEveryCell) {
  RenderStrings rs = Ecma();
  Screen s;
  ScreenReset(&s);
  s.cells[24][79].ch = 0;  // shows as a blank
  std::string out = RenderUpdate(s, s, true, rs);
  EXPECT_EQ(0u, out.find("\x1b[0m\x1b[H\x1b[2J"));
  // No control string here contains a blank, so each blank counted is one drawn cell.
  EXPECT_EQ(ScreenRows * ScreenCols, std::count(out.begin(), out.end(), ' '));
  // Each row starts with one move, because the position is unknown after the last column. The
  // other two are the H in the clear string and the final cursor move.
  EXPECT_EQ(ScreenRows, static_cast<int>(std::count(out.begin(), out.end(), 'H')) - 2);
}

TEST(Render, ColoursMapToTheTerminal) {
  const struct {
    int pc, colors, terminal;
  } rows[] = {
      {0, 8, 0},    {1, 8, 4},  {2, 8, 2},    {3, 8, 6},   {4, 8, 1},   {5, 8, 5},
      {6, 8, 3},    {7, 8, 7},  {12, 8, 1},   {14, 8, 3},  {9, 16, 12}, {12, 256, 9},
      {15, 16, 15}, {8, 16, 8}, {99, 16, 15}, {-3, 16, 0},
  };
  // Out-of-range colours are clamped first: 99 becomes 15 and -3 becomes 0.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pc);
    EXPECT_EQ(r.terminal, RenderTerminalColor(r.pc, r.colors));
  }
  RenderStrings rs = Ecma();
  EXPECT_EQ("\x1b[0m\x1b[1m\x1b[5m\x1b[37m\x1b[40m", RenderAttr(rs, 0x8F));  // BlinkWhite
  // Foreground 1 is ANSI 4 and background 7 stays 7; bit 3 is clear, so no bold is sent.
  EXPECT_EQ("\x1b[0m\x1b[34m\x1b[47m", RenderAttr(rs, 0x71));

  // A terminal without colours: bright is bold, a coloured background reverse.
  RenderStrings mono;
  mono.reset = "\x1b[m";
  mono.bold = "\x1b[1m";
  mono.reverse = "\x1b[7m";
  mono.boldBright = true;
  EXPECT_EQ("\x1b[m\x1b[7m", RenderAttr(mono, 0x70));  // OnWhite lightbar
  EXPECT_EQ("\x1b[m\x1b[1m\x1b[7m", RenderAttr(mono, 0x1F));
  // Background 0 has an empty string too, but black must not turn on reverse.
  EXPECT_EQ("\x1b[m\x1b[1m", RenderAttr(mono, 0x0E));
}

TEST(Render, GlyphsFollowTheTerminalsCharacters) {
  RenderStrings utf8 = Ecma();
  RenderStrings ascii = Ecma();
  RenderGlyphsAscii(&ascii, "", "", "");
  RenderStrings lines = Ecma();
  // The terminal's own line drawing: enter, the mapped character, leave.
  RenderGlyphsAscii(&lines, "\x1b(0", "\x1b(B", "llqqkkmmjjxxaa");
  struct Row {
    unsigned char code;
    std::string utf8, ascii, lines;
  } rows[] = {
      {0xC9, "╔", "+", "\x1b(0l\x1b(B"},
      {0xCD, "═", "=", "\x1b(0q\x1b(B"},
      {0xBA, "║", "|", "\x1b(0x\x1b(B"},
      {0xC4, "─", "-", "\x1b(0q\x1b(B"},
      {0xB1, "▒", "#", "\x1b(0a\x1b(B"},
      {0xBC, "╝", "+", "\x1b(0j\x1b(B"},
      {0x82, "é", "e", "e"},
      {0x9C, "£", "L", "L"},  // no '}' in this table
      {'A', "A", "A", "A"},
      {0, " ", " ", " "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(r.utf8, utf8.glyph[r.code]);
    EXPECT_EQ(r.ascii, ascii.glyph[r.code]);
    EXPECT_EQ(r.lines, lines.glyph[r.code]);
  }
  for (int c = 0; c < 256; ++c) {
    // One printable byte per code keeps the terminal's column in step with the count RenderUpdate
    // keeps as it draws.
    ASSERT_EQ(1u, ascii.glyph[c].size());
    EXPECT_TRUE(ascii.glyph[c][0] >= 0x20 && ascii.glyph[c][0] < 0x7F) << c;
  }
}

TEST(Render, SmallTerminalShowsWhatFitsAndTheNoticeOnItsLastRow) {
  RenderStrings rs = Ecma();
  rs.rows = 24;
  rs.cols = 40;
  rs.notice = "too small";
  Screen s;
  ScreenReset(&s);
  ScreenGotoXY(&s, 25, 1);
  ScreenWrite(&s, "status");
  std::string out = RenderUpdate(s, s, true, rs);
  // 23 rows of 40 blank cells, and the notice's one blank.
  EXPECT_EQ(23 * 40 + 1, std::count(out.begin(), out.end(), ' '));
  // The notice takes row 24, so only rows 1-23 are drawn and the text on row 25 is left out.
  EXPECT_EQ(std::string::npos, out.find("status"));
  EXPECT_EQ(std::string::npos, out.find("\x1b[1;41H"));
  EXPECT_NE(std::string::npos, out.find("\x1b[24;1H\x1b[0mtoo small"));
  // The cursor, on row 25 of the screen, is clamped to row 23, above the notice.
  EXPECT_EQ(std::string::npos, out.find("\x1b[25;"));
  // Without a notice the last row shows the screen's.
  rs.notice.clear();
  EXPECT_NE(std::string::npos, RenderUpdate(s, s, true, rs).find("\x1b[24;1H"));
}

TEST(Render, OneRowTerminalShowsTheFirstRowAndNoNotice) {
  RenderStrings rs = Ecma();
  rs.rows = 1;
  rs.cols = 3;
  rs.notice = "too small";
  Screen s;
  ScreenReset(&s);
  ScreenWrite(&s, "abcd\r\nxy");
  // The screen's cursor is on the second row after "xy", at 0-based column 2; clamping to one row
  // gives 1;3. The move is sent because the position is unknown once the third and last column is
  // written.
  EXPECT_EQ("\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0m\x1b[37m\x1b[40mabc\x1b[1;3H",
            RenderUpdate(s, s, true, rs));
}

}  // namespace
