/*
 * Checks the CP437 conversions both ways: chosen codes against their UTF-8 glyphs, then codes 1 to
 * 255 out to Unicode and back.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, BoxDrawingAndGlyphs) {
  const struct {
    unsigned char code;
    const char* utf8;
  } rows[] = {
      {201, "╔"},  {205, "═"},       {186, "║"},  {187, "╗"},  {200, "╚"},  {188, "╝"},
      {196, "─"},  {0x01, "☺"},      {0xDB, "█"}, {0x00, " "}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0xE1, "ß"}, {0xFF, "\u00A0"}, {'A', "A"},  {0x1B, "←"}, {0x0D, "♪"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.code));
    EXPECT_EQ(r.utf8, Cp437ToUtf8(r.code));
  }
}

TEST(Cp437, ReverseLookupRoundTripsEveryCode) {
  // Starts at 1 because code 0 shows as a blank, and a blank maps back to 0x20, not 0.
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(c, UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(c))));
  }
  EXPECT_EQ(0x20, UnicodeToCp437(U' '));
  EXPECT_EQ(-1, UnicodeToCp437(U'€'));
  EXPECT_EQ(-1, UnicodeToCp437(0x1F600));
}

}  // namespace
