/*
 * Feeds terminal bytes to the key decoder and compares the key values that come out, in order.
 * Decode joins a fresh decoder, a table and a list of reads, so the same kind of input can be
 * given whole, in pieces or byte by byte. Defaults supplies the built-in table for most cases, and
 * the last test puts an entry of its own ahead of it. The lone ESC test drives the decoder
 * directly, since it has to look at the state between the feed and the flush.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace {

// One read and the keys expected from it. An empty list means that the bytes are swallowed without
// giving a key.
struct KeyRow {
  std::string bytes;
  std::vector<uint16_t> keys;
};

// Each element of `feeds` is one read; the decoder carries unfinished bytes from one to the next.
// With `flush` false, a sequence still open at the end gives no key, so those cases also show that
// the input completes without a timeout.
std::vector<uint16_t> Decode(const KeyTable& table, const std::vector<std::string>& feeds,
                             bool flush) {
  KeyDecoder d;
  std::vector<uint16_t> keys;
  for (const std::string& f : feeds) KeyFeed(&d, table, f, &keys);
  if (flush) KeyFlush(&d, &keys);
  return keys;
}

KeyTable Defaults() {
  KeyTable t;
  KeyTableAddDefaults(&t);
  return t;
}

TEST(Keys, SequenceTable) {
  // A control byte inside a sequence ends it and still counts itself: ESC [ 1 2 CR gives 0, then
  // KeyEnter. Malformed UTF-8 gives no key at all, not even 0.
  const KeyRow rows[] = {
      {"\x1bOP", {KeyF1}},
      {"\x1b[11~", {KeyF1}},
      {"\x1b[[A", {KeyF1}},
      {"\x1bOS", {0x3E00}},
      {"\x1b[15~", {KeyF5}},
      {"\x1b[[E", {KeyF5}},
      {"\x1b[17~", {0x4000}},
      {"\x1b[19~", {KeyF8}},
      {"\x1b[20~", {KeyF9}},
      {"\x1b[21~", {KeyF10}},
      {"\x1b[1;3P", {KeyAltF1}},
      {"\x1bO3P", {KeyAltF1}},
      {"\x1b[A", {KeyUp}},
      {"\x1bOA", {KeyUp}},
      {"\x1b[B", {KeyDown}},
      {"\x1bOB", {KeyDown}},
      {"\x1b[C", {KeyRight}},
      {"\x1b[D", {KeyLeft}},
      {"\r", {KeyEnter}},
      {"\n", {KeyEnter}},
      {"\x7f", {KeyBackspace}},
      {"\b", {KeyBackspace}},
      {"\t", {0x0F09}},
      {"a", {'a'}},
      {"Q", {'Q'}},
      {"\x03", {3}},
      {"8", {'8'}},
      {"\xc3\xa9", {0x82}},
      {"\xe2\x95\x94", {201}},
      {"\xe2\x82\xac", {0}},
      {"\xe2\x98\xba", {0}},
      {"\xff\x80", {}},
      {"\xc0\xaf", {}},
      // unknown keys are key value 0 whole, the keys around them stay
      {"a\x1b[1;5Pb", {'a', 0, 'b'}},
      {"\x1b[99~\x1b[A", {0, KeyUp}},
      {"\x1bOzq", {0, 'q'}},
      {"\x1b[[Zx", {0, 'x'}},
      {"\x1bxy", {0, 'y'}},
      {"\x1b[12\r", {0, KeyEnter}},
      {"\x1b[" + std::string(100, '1') + "zq", {0, 'q'}},
      {"\x1b\r", {KeyEscape, KeyEnter}},
      {"\x1b\x1b[B", {KeyEscape, KeyDown}},
      {"F\x1b[21~\r", {'F', KeyF10, KeyEnter}},
  };
  KeyTable t = Defaults();
  for (const KeyRow& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    EXPECT_EQ(r.keys, Decode(t, {r.bytes}, false));
  }
}

TEST(Keys, SequencesSplitAcrossFeeds) {
  KeyTable t = Defaults();
  EXPECT_EQ(std::vector<uint16_t>{KeyF10}, Decode(t, {"\x1b", "[2", "1", "~"}, false));
  EXPECT_EQ(std::vector<uint16_t>{KeyAltF1}, Decode(t, {"\x1b[1", ";3", "P"}, false));
  // Each read brings one byte of the character, the first along with 'x'; together the three bytes
  // are the single key 201.
  EXPECT_EQ((std::vector<uint16_t>{'x', 201}), Decode(t, {"x\xe2", "\x95", "\x94"}, false));
  // Byte by byte, a long mix
  std::string mix = "\x1bOP\x1b[A\xc3\xa9z\x1b[[B\r";
  std::vector<std::string> bytes;
  for (char c : mix) bytes.push_back(std::string(1, c));
  EXPECT_EQ((std::vector<uint16_t>{KeyF1, KeyUp, 0x82, 'z', 0x3C00, KeyEnter}),
            Decode(t, bytes, false));
}

TEST(Keys, OverLongSequenceIsOneKeyInAnyReads) {
  KeyTable t = Defaults();
  const std::string params(100, '1');
  // The last row cuts the 100 digits into 18, 20 and 62, so the sequence outgrows the limit across
  // reads and its final byte 'z' comes alone. That 'z' must be dropped with the rest; only 'q' is
  // a key.
  const struct {
    const char* name;
    std::vector<std::string> feeds;
  } rows[] = {
      {"one read", {"\x1b[" + params + "zq"}},
      {"final byte later", {"\x1b[" + params, "zq"}},
      {"pieces of 20",
       {"\x1b[" + params.substr(0, 18), params.substr(18, 20), params.substr(38), "z", "q"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ((std::vector<uint16_t>{0, 'q'}), Decode(t, r.feeds, false));
  }
  // Byte by byte; a control byte ends the sequence and is its own key.
  std::vector<std::string> bytes;
  for (char c : "\x1b[" + params + "\r\x1b[A") bytes.push_back(std::string(1, c));
  EXPECT_EQ((std::vector<uint16_t>{0, KeyEnter, KeyUp}), Decode(t, bytes, false));
}

TEST(Keys, LoneEscapeWaitsForFlush) {
  KeyTable t = Defaults();
  KeyDecoder d;
  std::vector<uint16_t> keys;
  KeyFeed(&d, t, "\x1b", &keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(KeyPending(d));
  KeyFlush(&d, &keys);
  EXPECT_EQ(std::vector<uint16_t>{KeyEscape}, keys);
  EXPECT_FALSE(KeyPending(d));

  // A sequence cut short, or half a character, is dropped, not shown as letters.
  EXPECT_TRUE(Decode(t, {"\x1b[2"}, true).empty());
  EXPECT_TRUE(Decode(t, {"\x1bO"}, true).empty());
  EXPECT_TRUE(Decode(t, {"\xe2\x95"}, true).empty());
}

TEST(Keys, TableEntriesFromTheTerminalTakePrecedence) {
  KeyTable t;
  // Added before the defaults, so it stands first in the table. The arrow after it shows that the
  // built-in forms still work.
  t.sequences.emplace_back("\x1b[M", KeyF5);  // a terminal's own F5
  KeyTableAddDefaults(&t);
  EXPECT_EQ((std::vector<uint16_t>{KeyF5, KeyUp}), Decode(t, {"\x1b[M\x1b[A"}, false));
}

}  // namespace
