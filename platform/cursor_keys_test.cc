#include "platform/cursor_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorKeys, ArrowsBecomeKeypadDigitsAndAllElsePassesAsItCame) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
    bool pending;
  } rows[] = {
      {"up, ANSI", "\x1b[A", "8", false},
      {"down, ANSI", "\x1b[B", "2", false},
      {"right, ANSI", "\x1b[C", "6", false},
      {"left, ANSI", "\x1b[D", "4", false},
      {"up, VT100 application mode", "\x1bOA", "8", false},
      {"down, VT100", "\x1bOB", "2", false},
      {"right, VT100", "\x1bOC", "6", false},
      {"left, VT100", "\x1bOD", "4", false},
      {"among letters", "a\x1b[Bb\x1bOAc", "a2b8c", false},
      {"a lone Escape waits", "\x1b", "", true},
      {"ESC [ waits", "\x1b[", "", true},
      {"ESC O waits", "x\x1bO", "x", true},
      {"F10 as it came", "\x1b[21~", "\x1b[21~", false},
      {"Ctrl-Up as it came", "\x1b[1;5A", "\x1b[1;5A", false},
      {"Page Up as it came", "\x1b[5~", "\x1b[5~", false},
      {"ESC and a letter", "\x1bx", "\x1bx", false},
      {"Escape twice, then up", "\x1b\x1b\x1b[A",
       "\x1b\x1b"
       "8",
       false},
      {"ESC [ ESC [ A", "\x1b[\x1b[A", "\x1b[8", false},
      {"high and NUL bytes", std::string("\xff\x00\xc3\xa9", 4), std::string("\xff\x00\xc3\xa9", 4),
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CursorKeys k;
    std::string out;
    CursorKeysFeed(&k, r.in.data(), r.in.size(), &out);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.pending, CursorKeysPending(k));
  }
}

TEST(CursorKeys, SplitAcrossReadsAndFlushedWhenNothingFollows) {
  CursorKeys k;
  std::string out;
  for (char c : std::string("\x1bOB")) CursorKeysFeed(&k, &c, 1, &out);
  EXPECT_EQ("2", out);
  out.clear();
  CursorKeysFeed(&k, "\x1b", 1, &out);
  CursorKeysFlush(&k, &out);
  EXPECT_EQ("\x1b", out);
  EXPECT_FALSE(CursorKeysPending(k));
  out.clear();
  CursorKeysFeed(&k, "\x1b[", 2, &out);
  CursorKeysFlush(&k, &out);
  EXPECT_EQ("\x1b[", out);
}

}  // namespace
