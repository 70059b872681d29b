#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, OnlyAsciiLettersChangeCase) {
  // The bytes next to the letters, CP437's a umlaut and its capital, the
  // highest byte: none of them is a letter here.
  const std::string text = "@AZ[`az{09 \x84\x8e\xff";
  EXPECT_EQ("@AZ[`AZ{09 \x84\x8e\xff", AsciiUpperText(text));
  EXPECT_EQ("@az[`az{09 \x84\x8e\xff", AsciiLowerText(text));
}

TEST(Ascii, KeyCodesAboveTheBytesStayAsTheyAre) {
  // An extended key is 256 x its scan code: 0x4800 (Up) ends in no letter,
  // but 0x1E61 would, were the code cut to a byte.
  for (int key : {0x4800, 0x1E61, -1, 256 + 'a'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(key, AsciiUpper(key));
    EXPECT_EQ(key, AsciiLower(key));
  }
  EXPECT_EQ('Q', AsciiUpper('q'));
  EXPECT_EQ('q', AsciiLower('Q'));
}

}  // namespace
