#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace {

std::string Decode(const std::string& in) {
  Utf8Decoder d;
  std::string out;
  Utf8ToCp437(&d, in.data(), in.size(), &out);
  return out;
}

TEST(Utf8, CharactersBecomeTheirCp437BytesAndTheRestIsDropped) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"ASCII and controls pass", "Ab\r\x1b[A\x7f", "Ab\r\x1b[A\x7f"},
      {"e acute, sharp s, pound", "\xc3\xa9\xc3\x9f\xc2\xa3", "\x82\xe1\x9c"},
      {"box drawing", "\xe2\x95\x94\xe2\x95\x90", "\xc9\xcd"},
      {"an emoji CP437 lacks", "a\xf0\x9f\x98\x80z", "az"},
      {"a smiley, the glyph of a control code", "\xe2\x98\xba", ""},
      {"a lone continuation", "a\x80\xbfz", "az"},
      {"a character broken off", "a\xc3z", "az"},
      {"broken off by another lead", "\xe2\x95\xc3\xa9", "\x82"},
      {"over-long NUL and slash",
       "\xc0\x80\xe0\x80\xaf"
       "x",
       "x"},
      {"5- and 6-byte forms",
       "\xf8\x88\x80\x80\x80\xfc\x84\x80\x80\x80\x80"
       "x",
       "x"},
      {"surrogates",
       "\xed\xa0\x80\xed\xbf\xbf"
       "x",
       "x"},
      {"past Unicode",
       "\xf4\x90\x80\x80"
       "x",
       "x"},
      {"bytes that start nothing",
       "\xfe\xff\xc1\xbf"
       "x",
       "x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.out, Decode(r.in));
  }
}

TEST(Utf8, CharacterSplitAcrossReads) {
  Utf8Decoder d;
  std::string out;
  for (char c : std::string("\xe2\x95\x94"
                            "a\xc3"))
    Utf8ToCp437(&d, &c, 1, &out);
  EXPECT_EQ(
      "\xc9"
      "a",
      out);
  Utf8ToCp437(&d, "\xa9", 1, &out);
  EXPECT_EQ(
      "\xc9"
      "a\x82",
      out);
  EXPECT_TRUE(d.held.empty());
}

}  // namespace
