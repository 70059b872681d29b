#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// IAC and the commands and options as bytes on the wire.
const std::string Iac = "\xff";
const std::string Will = "\xfb", Wont = "\xfc", Do = "\xfd", Dont = "\xfe";
const std::string Echo = "\x01", Sga = "\x03", Ttype = "\x18", Naws = "\x1f";
const std::string Binary(1, '\0');

// Bytes from the caller, and the keys and the reply they must give.
struct PiecesRow {
  const char* name;
  std::string in, keys, reply;
};

// Receives the row's bytes cut into reads of each size in `pieces`: the keys
// and the reply are the same however they are cut.
void ExpectInPieces(const PiecesRow& r, std::initializer_list<size_t> pieces) {
  for (size_t piece : pieces) {
    SCOPED_TRACE(std::string(r.name) + ", pieces of " + std::to_string(piece));
    Telnet t;
    TelnetStart(&t);
    t.wire.clear();
    for (size_t at = 0; at < r.in.size(); at += piece) {
      TelnetReceive(&t, r.in.data() + at, std::min(piece, r.in.size() - at));
    }
    EXPECT_EQ(r.keys, t.keys);
    EXPECT_EQ(r.reply, t.wire);
    TelnetEnd(&t);
  }
}

TEST(Telnet, StartOffersCharacterModeEchoAndEightBits) {
  Telnet t;
  TelnetStart(&t);
  EXPECT_EQ(Iac + Will + Echo + Iac + Will + Sga + Iac + Do + Sga + Iac + Will + Binary + Iac + Do +
                Binary,
            t.wire);
  EXPECT_EQ("", t.keys);
  TelnetEnd(&t);
}

TEST(Telnet, CallerBytesBecomeKeysAndAnswers) {
  struct Row {
    std::string in, keys, reply;
  } rows[] = {
      {"abc", "abc", ""},
      {"a\r\nb", "a\rb", ""},                                                // CR LF is one Enter
      {std::string("a\r\0b", 4), "a\rb", ""},                                // CR NUL is one Enter
      {"\r\r\n", "\r\r", ""},                                                // two Enters
      {"\n", "\n", ""},                                                      // a lone LF stays
      {Iac + Iac, "\xff", ""},                                               // a data byte 255
      {"x" + Iac + "\xf6" + "y", "xy", ""},                                  // IAC AYT is no key
      {Iac + "\xf1" + Iac + "\xf4", "", ""},                                 // NOP, IP
      {Iac + Will + Ttype, "", Iac + Dont + Ttype},                          // refused
      {Iac + Do + Naws, "", Iac + Wont + Naws},                              // refused
      {Iac + "\xfa" + Naws + "\0\x50\0\x19" + Iac + "\xf0" + "k", "k", ""},  // SB dropped
      {Iac + Do + Echo + Iac + Do + Sga, "", ""},  // agreed, already offered
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    Telnet t;
    TelnetStart(&t);
    t.wire.clear();
    TelnetReceive(&t, r.in.data(), r.in.size());
    EXPECT_EQ(r.keys, t.keys);
    EXPECT_EQ(r.reply, t.wire);
    TelnetEnd(&t);
  }
}

TEST(Telnet, EnterSplitAcrossReadsIsStillOne) {
  Telnet t;
  TelnetStart(&t);
  TelnetReceive(&t, "a\r", 2);
  TelnetReceive(&t, "\0b", 2);
  TelnetReceive(&t, "\r", 1);
  TelnetReceive(&t, "\n", 1);
  EXPECT_EQ("a\rb\r", t.keys);
  TelnetEnd(&t);
}

TEST(Telnet, LongSubnegotiationIsDroppedWholeInAnyPieces) {
  // Far past any buffer the protocol keeps for a subnegotiation.
  const std::string big(100000, 'x');
  const std::string escaped = [] {
    std::string s;
    for (int i = 0; i < 30000; ++i) s += Iac + Iac + "y";
    return s;
  }();
  const std::string Sb = Iac + "\xfa", Se = Iac + "\xf0";
  const PiecesRow rows[] = {
      {"ended by IAC SE", "a" + Sb + Ttype + big + Se + "k", "ak", ""},
      {"escaped 255s", Sb + Ttype + escaped + Se + "k\r\n", "k\r", ""},
      {"option byte 255", Sb + Iac + big + Se + "k", "k", ""},
      // Any command ends it, as it would a short one, and is answered.
      {"ended by a command", Sb + Naws + big + Iac + Will + Ttype + "k", "k", Iac + Dont + Ttype},
      {"one after another", Sb + Naws + big + Se + Sb + Ttype + big + Se + "ok", "ok", ""},
      {"short one kept apart", Sb + Naws + "\0\x50\0\x19" + Se + "k" + Sb + Naws + big + Se, "k",
       ""},
      // A broken environment list ended by a command: the byte after it is data.
      {"broken and ended by a command", Sb + "\x27" + std::string(3, '\0') + Iac + "\xf1" + "k",
       "k", ""},
      {"broken and ended by IAC WILL", Sb + "\x27" + std::string(3, '\0') + Iac + Will + Echo + "k",
       "k", Iac + Dont + Echo},
  };
  for (const PiecesRow& r : rows) ExpectInPieces(r, {r.in.size(), 1, 7, 4096});
}

TEST(Telnet, CompressionTheCallerAsksForIsRefusedAndNeverStarts) {
  const std::string Compress2 = "\x56";
  // "q" as zlib compresses it: a stream that would be inflated is a key.
  const std::string deflatedQ("\x78\x9c\x2b\x04\x00\x00\x72\x00\x72", 9);
  const std::string Start = Iac + "\xfa" + Compress2 + Iac + "\xf0";
  const PiecesRow rows[] = {
      {"offered", Iac + Will + Compress2, "", Iac + Dont + Compress2},
      {"asked for", Iac + Do + Compress2, "", Iac + Wont + Compress2},
      {"started unasked", "a" + Start + deflatedQ, "a" + deflatedQ, ""},
      {"started after the offer", Iac + Will + Compress2 + Start + "ok", "ok",
       Iac + Dont + Compress2},
      {"its data dropped", "a" + Iac + "\xfa" + Compress2 + "xyz" + Iac + "\xf0" + "k", "ak", ""},
  };
  for (const PiecesRow& r : rows) ExpectInPieces(r, {r.in.size(), 1});
}

TEST(Telnet, SendDoublesIacAndKeepsLineEnds) {
  Telnet t;
  TelnetStart(&t);
  t.wire.clear();
  std::string out = "A\xff\r\n\x1b[2J";
  TelnetSend(&t, out.data(), out.size());
  EXPECT_EQ("A\xff\xff\r\n\x1b[2J", t.wire);
  TelnetEnd(&t);
}

}  // namespace
