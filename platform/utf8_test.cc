/*
 * Checks the decoding of UTF-8 to CP437 under both treatments of bytes that form no character:
 * kept as CP437, or dropped when strict. The table runs whole strings through a fresh decoder each
 * time. The split test keeps one decoder and one output throughout, so its steps depend on their
 * order.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

// Never flushes: a character unfinished at the end of `in` would be missing from the result, so no
// row ends in one.
std::string Decode(const std::string& in, bool strict) {
  Utf8Decoder d;
  d.strict = strict;
  std::string out;
  Utf8ToCp437(&d, in.data(), in.size(), &out);
  return out;
}

TEST(Utf8, CharactersBecomeTheirCp437BytesAndOtherBytesCp437OrNothing) {
  struct Row {
    const char* name;
    std::string in;
    std::string either;  // the terminal may send CP437 as well
    std::string strict;  // a UTF-8 line
  } rows[] = {
      {"ASCII and controls pass", "Ab\r\x1b[A\x7f", "Ab\r\x1b[A\x7f", "Ab\r\x1b[A\x7f"},
      {"e acute, sharp s, pound", "\xc3\xa9\xc3\x9f\xc2\xa3", "\x82\xe1\x9c", "\x82\xe1\x9c"},
      {"box drawing", "\xe2\x95\x94\xe2\x95\x90", "\xc9\xcd", "\xc9\xcd"},
      {"an emoji CP437 lacks", "a\xf0\x9f\x98\x80z", "az", "az"},
      {"a smiley, the glyph of a control code", "\xe2\x98\xba", "", ""},
      // A CP437 terminal's letters: é, ü, ä as the bytes they are.
      {"CP437 bytes", "\x82\x81\x84", "\x82\x81\x84", ""},
      {"a lone continuation", "a\x80\xbfz", "a\x80\xbfz", "az"},
      {"a character broken off", "a\xc3z", "a\xc3z", "az"},
      {"broken off by another lead", "\xe2\x95\xc3\xa9", "\xe2\x95\x82", "\x82"},
      {"over-long NUL", "\xc0\x80x", "\xc0\x80x", "x"},
      {"over-long slash", "\xe0\x80\xafx", "\xe0\x80\xafx", "x"},
      {"surrogate", "\xed\xa0\x80x", "\xed\xa0\x80x", "x"},
      {"past Unicode", "\xf4\x90\x80\x80x", "\xf4\x90\x80\x80x", "x"},
      {"bytes that start nothing", "\xfe\xff\xc1\xbfx", "\xfe\xff\xc1\xbfx", "x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.either, Decode(r.in, false));
    EXPECT_EQ(r.strict, Decode(r.in, true));
  }
}

TEST(Utf8, CharacterSplitAcrossReads) {
  Utf8Decoder d;
  std::string out;
  // One byte a call, so the box character appears only at its third byte. The literal is split
  // because \x94a would read as a single hex escape.
  for (char c : std::string("\xe2\x95\x94"
                            "a\xc3"))
    Utf8ToCp437(&d, &c, 1, &out);
  EXPECT_EQ(
      "\xc9"
      "a",
      out);
  // Completes the C3 held since the loop: 3 << 6 | 0x29 is U+00E9, CP437 byte 82.
  Utf8ToCp437(&d, "\xa9", 1, &out);
  EXPECT_EQ(
      "\xc9"
      "a\x82",
      out);
  EXPECT_TRUE(d.held.empty());
  // A start that is never finished: its bytes when the driver gives up waiting.
  Utf8ToCp437(&d, "\xe2\x95", 2, &out);
  // Two of three bytes are held, so the output has not grown.
  EXPECT_EQ(
      "\xc9"
      "a\x82",
      out);
  Utf8Flush(&d, &out);
  EXPECT_EQ(
      "\xc9"
      "a\x82\xe2\x95",
      out);
  EXPECT_TRUE(d.held.empty());
  // Strict, it is nothing.
  const std::string before = out;
  d.strict = true;
  Utf8ToCp437(&d, "\xe2\x95", 2, &out);
  Utf8Flush(&d, &out);
  EXPECT_EQ(before, out);
  EXPECT_TRUE(d.held.empty());
}

}  // namespace
