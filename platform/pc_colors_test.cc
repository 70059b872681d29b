/*
 * Feeds ANSI output to the colour filter a byte at a time and compares what it passes on. Painted
 * works on a filter the caller owns, so held bytes and the painted flag last from one call to the
 * next. The tests cover a terminal with colours already set, one before its first colour, and a
 * sequence stopped halfway.
 */
#include "platform/pc_colors.h"

#include <gtest/gtest.h>

namespace {

std::string Painted(PcColors* p, const std::string& in) {
  std::string out;
  for (char c : in) PcColorsPut(p, static_cast<unsigned char>(c), &out);
  return out;
}

TEST(PcColors, DefaultsBecomeGreyOnBlack) {
  // After a reset, 37 and 40 are added only where no later colour fills the place: in 44;0;31 the
  // reset cancels 44 and 31 sets the foreground, so only 40 is added. In 38;5;0 the last 0 is a
  // colour number, not a reset.
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"text as it is", "Hello\r\n\xcd", "Hello\r\n\xcd"},
      {"a colour with a reset", "\x1b[0;1;37mX", "\x1b[0;1;37;40mX"},
      {"a reset alone", "\x1b[0m", "\x1b[0;37;40m"},
      {"no parameters is a reset", "\x1b[m", "\x1b[0;37;40m"},
      {"a background kept", "\x1b[0;40m", "\x1b[0;40;37m"},
      {"a reset then both", "\x1b[0;30;47m", "\x1b[0;30;47m"},
      {"no reset: as it came", "\x1b[47m\x1b[5m\x1b[1;5;37m", "\x1b[47m\x1b[5m\x1b[1;5;37m"},
      {"default colours named", "\x1b[39;49m", "\x1b[37;40m"},
      {"a reset in the middle", "\x1b[44;0;31m", "\x1b[44;0;31;40m"},
      {"extended colours skipped", "\x1b[0;38;5;0m", "\x1b[0;38;5;0;40m"},
      {"other sequences pass", "\x1b[2J\x1b[1;5H\x1b[s\x1b[u\x1b[K",
       "\x1b[2J\x1b[1;5H\x1b[s\x1b[u\x1b[K"},
      {"private modes pass", "\x1b[?25l", "\x1b[?25l"},
      {"ESC and a letter",
       "\x1b"
       "c",
       "\x1b"
       "c"},
      {"a sequence broken off", "\x1b[1\x1b[0m", "\x1b[1\x1b[0;37;40m"},
      {"an endless one as it came", "\x1b[" + std::string(40, '1') + "m",
       "\x1b[" + std::string(40, '1') + "m"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PcColors p;
    p.painted = true;  // after the first colour
    EXPECT_EQ(r.out, Painted(&p, r.in));
  }
}

TEST(PcColors, BeforeTheFirstColourTheClearAndColoursAreBlack) {
  PcColors p;
  EXPECT_EQ("\x1b[0;37;40m\x1b[2J\x1b[H", Painted(&p, "\x1b[2J\x1b[H"));
  // The first erase has set the colours, so this one passes unchanged.
  EXPECT_EQ("\x1b[2J", Painted(&p, "\x1b[2J"));
  PcColors q;
  // Here 33 sets the foreground, so only the black background is added, and only the first time.
  EXPECT_EQ("\x1b[1;33;40m", Painted(&q, "\x1b[1;33m"));
  EXPECT_EQ("\x1b[1;33m", Painted(&q, "\x1b[1;33m"));
}

TEST(PcColors, HeldUntilTheFinalByteAndFlushedAsItCame) {
  PcColors p;
  p.painted = true;
  std::string out;
  for (char c : std::string("\x1b[0;3")) PcColorsPut(&p, static_cast<unsigned char>(c), &out);
  EXPECT_EQ("", out);
  PcColorsFlush(&p, &out);
  EXPECT_EQ("\x1b[0;3", out);
  // The flush left nothing held, so the rest of the sequence passes as ordinary text.
  EXPECT_EQ("1m", Painted(&p, "1m"));
}

}  // namespace
