#include "platform/telnet.h"

#include <gtest/gtest.h>

namespace {

// IAC and the commands and options as bytes on the wire.
const std::string Iac = "\xff";
const std::string Will = "\xfb", Wont = "\xfc", Do = "\xfd", Dont = "\xfe";
const std::string Echo = "\x01", Sga = "\x03", Ttype = "\x18", Naws = "\x1f";
const std::string Binary(1, '\0');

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
