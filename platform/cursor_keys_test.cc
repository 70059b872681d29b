/*
 * Feeds byte strings to the cursor key decoder and compares the keys that come out. The table
 * gives each input in one call to a fresh decoder and also checks whether bytes stay held. The
 * second test keeps one decoder through single-byte calls and flushes, so it depends on the state
 * left by each step.
 */
#include "platform/cursor_keys.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

using Keys = std::vector<uint16_t>;

// Built from scan code and digit, not from the Keypad constants the decoder returns, so a wrong
// constant there shows up.
constexpr uint16_t Up = KeyUp | '8', Down = KeyDown | '2', Right = KeyRight | '6',
                   Left = KeyLeft | '4';

TEST(CursorKeys, AWholeSequenceIsOneKey) {
  // In "Escape twice, then up" each new ESC releases the one held before it as key 27 and is then
  // held itself; the last one goes on to form Up.
  struct Row {
    const char* name;
    std::string in;
    Keys out;
    bool pending;
  } rows[] = {
      {"up, ANSI", "\x1b[A", {Up}, false},
      {"down, ANSI", "\x1b[B", {Down}, false},
      {"right, ANSI", "\x1b[C", {Right}, false},
      {"left, ANSI", "\x1b[D", {Left}, false},
      {"up, VT100 application mode", "\x1bOA", {Up}, false},
      {"left, VT100", "\x1bOD", {Left}, false},
      {"among letters", "a\x1b[Bb\x1bOAc", {'a', Down, 'b', Up, 'c'}, false},
      {"a lone Escape waits", "\x1b", {}, true},
      {"ESC [ waits", "\x1b[", {}, true},
      {"ESC [ 1 5 waits", "x\x1b[15", {'x'}, true},
      {"F1, xterm", "\x1bOPp", {0, 'p'}, false},
      {"F2, xterm", "\x1bOQ", {0}, false},
      {"F5", "\x1b[15~", {0}, false},
      {"F10", "\x1b[21~", {0}, false},
      {"F1, Linux console", "\x1b[[A", {0}, false},
      {"Delete", "\x1b[3~", {0}, false},
      {"Home", "\x1b[H", {0}, false},
      {"Shift-Tab", "\x1b[Z", {0}, false},
      {"Ctrl-Up", "\x1b[1;5A", {0}, false},
      {"Alt-P", "\x1bp", {0}, false},
      {"Escape twice, then up", "\x1b\x1b\x1b[A", {27, 27, Up}, false},
      {"Escape before Enter", "\x1b\r", {27, '\r'}, false},
      {"a sequence broken by a control", "\x1b[1\rq", {0, '\r', 'q'}, false},
      {"ESC [ ESC [ A", "\x1b[\x1b[A", {0, Up}, false},
      {"an endless sequence, then a key", "\x1b[" + std::string(100, '1') + "~x", {0, 'x'}, false},
      {"high bytes as they are", "\xff\x82", {0xFF, 0x82}, false},
      {"CR", "\r", {'\r'}, false},
      {"CR LF is one Enter", "\r\na", {'\r', 'a'}, false},
      {"CR NUL is one Enter", std::string("\r\0a", 3), {'\r', 'a'}, false},
      {"a bare LF is Enter", "a\nb", {'a', '\r', 'b'}, false},
      {"LF LF is two", "\n\n", {'\r', '\r'}, false},
      {"CR CR LF is two", "\r\r\n", {'\r', '\r'}, false},
      {"NUL alone stays", std::string("\0", 1), {0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CursorKeys k;
    Keys out;
    CursorKeysFeed(&k, r.in.data(), r.in.size(), &out);
    EXPECT_EQ(r.out, out);
    // The keys alone cannot tell a held start such as ESC [ from one that was dropped.
    EXPECT_EQ(r.pending, CursorKeysPending(k));
  }
}

TEST(CursorKeys, SplitAcrossReadsAndFlushedWhenNothingFollows) {
  CursorKeys k;
  Keys out;
  // The CR gives Enter in one call, and afterCr makes the next call swallow the LF.
  for (char c : std::string("\x1b[15~\x1bOB\r\n")) CursorKeysFeed(&k, &c, 1, &out);
  EXPECT_EQ((Keys{0, Down, '\r'}), out);
  out.clear();
  CursorKeysFeed(&k, "\x1b", 1, &out);
  CursorKeysFlush(&k, &out);
  EXPECT_EQ(Keys{27}, out);
  EXPECT_FALSE(CursorKeysPending(k));
  out.clear();
  // The start of a sequence that never ended is no key; what follows is.
  CursorKeysFeed(&k, "\x1b[1", 3, &out);
  // Without this flush the ~ would complete the held ESC [ 1 and come out as key 0 instead of
  // itself.
  CursorKeysFlush(&k, &out);
  CursorKeysFeed(&k, "~", 1, &out);
  EXPECT_EQ(Keys{'~'}, out);
}

}  // namespace
