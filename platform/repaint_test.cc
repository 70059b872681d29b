/*
 * Checks the byte planner in two ways: by playing its output back through the picture emulator and
 * comparing cells and cursor, and by comparing the output with exact strings where the cheapest
 * choice is known. Screens are written as terminal bytes and turned into pictures, so each case is
 * a pair of strings, before and after. The round trip shows that the bytes are right but not that
 * they are few, and the exact strings cover the second point. The last tests vary the line's costs
 * and the starting pen.
 */
#include "platform/repaint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `from` after `bytes`, as the terminal makes it.
Picture Applied(Picture from, const std::string& bytes) {
  // The picture is taken by value, so the caller's copy stays as it was and can serve as the
  // target of the way back.
  PicturePutAll(&from, bytes);
  return from;
}

void ExpectSamePicture(const Picture& want, const Picture& got) {
  // A failed ASSERT leaves only this helper, so the caller goes on to its next check. The pen is
  // not compared here, since Repaint does not bring it to the target's.
  ASSERT_TRUE(PictureSettled(got));
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      SCOPED_TRACE(testing::Message() << "row " << r << " col " << c);
      ASSERT_EQ(want.cells[r][c].ch, got.cells[r][c].ch);
      ASSERT_EQ(want.cells[r][c].attr, got.cells[r][c].attr);
    }
  }
  EXPECT_EQ(want.row, got.row);
  EXPECT_EQ(want.col, got.col);
  EXPECT_EQ(want.wrapPending, got.wrapPending);
}

std::string Bytes(const Picture& from, const Picture& to, PicturePen* pen = nullptr) {
  std::string out;
  PicturePen left = Repaint(from, to, RepaintPlainCosts(), &out);
  if (pen != nullptr) *pen = left;
  return out;
}

// Colours as the driver sends them: a reset never leaves the terminal's own.
const std::string Box =
    "\x1b[0;1;31;40m\xc9\xcd\xcd\xcd\xcd\xbb\r\n\xba\x1b[0;1;33;40mName\x1b[0;1;31;40m\xba";

// Running each pair backwards reaches other branches: in "the last cell of all" the way there
// prints a letter in the bottom right cell, while the way back must erase a blue blank there with
// ESC[K.
TEST(Repaint, TheTerminalShowsThePictureItWasSentToward) {
  struct Row {
    const char* name;
    std::string from, to;
  } rows[] = {
      {"nothing changed", Box, Box},
      {"one field", Box + "\x1b[2;2HName", Box + "\x1b[2;2HDate"},
      {"a field cut short", "\x1b[5;1HThe Mountain Bike for sale", "\x1b[5;1HThe Lamp"},
      {"a full screen to a nearly empty one", std::string(1999, 'x'), "\x1b[12;30Hbye"},
      {"a bar moved", "\x1b[47m\x1b[30m\x1b[5;27H  Post  \x1b[0;37;40m\x1b[6;27H  Leave  ",
       "\x1b[5;27H  Post  \x1b[47m\x1b[30m\x1b[6;27H  Leave  \x1b[0;1;37;40m"},
      {"into the last column", "", "\x1b[3;75Hend of row"},
      {"the cursor left past the last column", "", "\x1b[3;80HX"},
      {"the last cell of all", "\x1b[25;80H\x1b[44m \x1b[25;1H", "\x1b[25;79Hab\x1b[1;1H"},
      {"blinking and bright off again", "\x1b[5;1H\x1b[0;1;5;36;40mhot\x1b[0;32;40m sale",
       "\x1b[5;1H\x1b[0;32;40mhot\x1b[0;1;5;33;40m sale"},
      {"another background everywhere", "text", "\x1b[44m\x1b[2J\x1b[10;10H\x1b[1;37mblue"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Picture from = PictureCleared(r.from), to = PictureCleared(r.to);
    PicturePen pen;
    std::string bytes = Bytes(from, to, &pen);
    Picture got = Applied(from, bytes);
    ExpectSamePicture(to, got);
    // Compared with the returned pen rather than `to.pen`: a caller sending more text needs the
    // pen the bytes really left.
    EXPECT_EQ(got.pen, pen);
    // Forth and back.
    ExpectSamePicture(from, Applied(to, Bytes(to, from)));
  }
}

// Exact strings also fix how ties fall. For "Hike", ESC[4D and four backspaces both take four
// bytes, and the earlier candidate is kept; then "ike" printed again takes three bytes against
// four for ESC[3C.
TEST(Repaint, TheFewestBytesOfEachKind) {
  const std::string field = "\x1b[5;10H\x1b[0;1;37;40m";
  struct Row {
    const char* name;
    std::string from, to, bytes;
  } rows[] = {
      {"an echoed key", field + "ab", field + "abc", "c"},
      {"the foreground alone", field + "ab", field + "ab\x1b[36mc", "\x1b[36mc"},
      {"bright off: a reset", field + "ab", field + "ab\x1b[0;36;40mc", "\x1b[0;36;40mc"},
      {"back one", field + "abc", field + "abc\b", "\b"},
      {"a carriage return", field + "abc", field + "abc\r", "\r"},
      {"the next row's start", field + "abc", field + "abc\r\n", "\r\n"},
      {"two cells over: printed again", field + "abcd\x1b[5;10H", field + "abcd\x1b[5;12H", "ab"},
      {"far: placed", field + "abc", field + "abc\x1b[20;40H", "\x1b[20;40H"},
      {"a blank tail erased", field + "a long text" + "\x1b[1;1H", field + "a\x1b[1;1H",
       "\x1b[5;11H\x1b[K\x1b[H"},
      {"nothing printed over the same", field + "Mountain Bike", field + "Mountain Bike", ""},
      {"one letter of a word", field + "Mountain Bike", field + "Mountain Hike", "\x1b[4DHike"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.bytes, Bytes(PictureCleared(r.from), PictureCleared(r.to)));
  }
}

TEST(Repaint, AClearWhereItIsShorter) {
  std::string full;
  for (int r = 1; r <= 24; ++r) full += "\x1b[" + std::to_string(r) + ";1H" + std::string(70, 'x');
  std::string bytes = Bytes(PictureCleared(full), PictureCleared("\x1b[10;10Hshort"));
  // After the clear the cursor counts as unknown, so the next move is absolute: 4 + 8 + 5 = 17
  // bytes with the word, leaving room for a colour sequence. Erasing 24 rows singly would take 72
  // bytes for the ESC[K alone.
  EXPECT_EQ(0u, bytes.find("\x1b[2J")) << bytes;
  EXPECT_LT(bytes.size(), 30u) << bytes;
}

TEST(Repaint, WhatTheLineMakesOfTheBytes) {
  // Two box characters printed again cost six bytes on a UTF-8 line: there a
  // move is cheaper.
  std::string row = "\x1b[5;10H\xcd\xcd\xcd\xcd";
  // The cells are equal and only the cursor differs, so the output is the final cursor move alone.
  Picture from = PictureCleared(row + "\x1b[5;10H"), to = PictureCleared(row + "\x1b[5;12H");
  EXPECT_EQ("\xcd\xcd", Bytes(from, to));
  RepaintCosts utf8 = RepaintPlainCosts();
  for (int c = 0x80; c < 256; ++c) utf8.glyph[c] = 3;
  std::string out;
  Repaint(from, to, utf8, &out);
  EXPECT_EQ("\x1b[2C", out);
  // On a telnet line a CR alone is CR NUL.
  RepaintCosts telnet = RepaintPlainCosts();
  telnet.crNul = true;
  Picture field = PictureCleared("\x1b[5;10Habc");
  std::string back;
  Repaint(field, PictureCleared("\x1b[5;10Habc\r"), telnet, &back);
  // The length is given because a plain literal would end at the NUL. Two bytes still beat the
  // four of ESC[5H.
  EXPECT_EQ(std::string("\r\0", 2), back);
  std::string next;
  Repaint(field, PictureCleared("\x1b[5;10Habc\r\n"), telnet, &next);
  EXPECT_EQ("\r\n", next);
}

TEST(Repaint, PenFromAnyToKnown) {
  PicturePen unknown;
  PicturePen hiYellow{0x0E, 0}, hiCyan{0x0B, 0}, cyan{0x03, 0}, blinkOnBlue{0x9E, 0};
  EXPECT_EQ("\x1b[0;1;33;40m", RepaintPen(unknown, hiYellow));
  EXPECT_EQ("\x1b[36m", RepaintPen(hiYellow, hiCyan));
  // Bright goes off only by a reset, which leaves both colours unknown, so the black background is
  // sent again too.
  EXPECT_EQ("\x1b[0;36;40m", RepaintPen(hiCyan, cyan));
  // 0x0E to 0x9E adds blink (5) and PC blue, which is ANSI 4 (44); the bright yellow foreground is
  // kept and not sent.
  EXPECT_EQ("\x1b[5;44m", RepaintPen(hiYellow, blinkOnBlue));
  EXPECT_EQ("", RepaintPen(cyan, cyan));
}

}  // namespace
