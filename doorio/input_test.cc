#include "doorio/input.h"

#include "doorio/test_fixture.h"
#include "platform/console_screen.h"
#include "platform/keys.h"

namespace {

using InputTest = DoorLayerTest;

TEST_F(InputTest, LineKeepsMaxCharactersAndDropsTheRestUnechoed) {
  Visit.GraphicsFlag = "0";
  CallerTypes("abc\r");
  std::string text;
  InputLine(&text, 2);
  EXPECT_EQ("ab", text);
  EXPECT_EQ("ab\r\n", FakeFossil.CallerReceived);
}

TEST_F(InputTest, LineKeyTable) {
  Visit.GraphicsFlag = "0";
  struct Row {
    std::string keys;
    std::string text;
    std::string sent;
  } rows[] = {
      {"\ba\r", "a", "a\r\n"},                   // BS on an empty text sends nothing
      {"ab\b\r", "a", "ab\b \b\r\n"},            // BS removes and erases
      {"a\tb\r", "a b", "a b\r\n"},              // TAB is a blank
      {"ab\x7f\r", "a", "ab\b \b\r\n"},          // DEL is Backspace
      {"\x7f\x01\x02\r", "", "\r\n"},            // unused keys store nothing
      {"a\x1b[31mb\r", "a[31mb", "a[31mb\r\n"},  // ESC and other control codes dropped
      {"\x03\x07\x0c\x1f\r", "", "\r\n"},
      // 255 is no key; the driver gives the caller's other bytes above 127 as
      // the CP437 letters they are, a UTF-8 caller's made CP437 already.
      {"\xff\x80\xc3\xa9x\r", "\x80\xc3\xa9x", "\x80\xc3\xa9x\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    FakeFossilReset();
    CallerTypes(r.keys);
    std::string text;
    InputLine(&text, 10);
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.sent, FakeFossil.CallerReceived);
  }
}

TEST_F(InputTest, CallerKeyComesBeforeConsoleKey) {
  CallerTypes("c");
  FakeFossil.ConsoleKeys.push_back('s');
  EXPECT_EQ('c', DoorGetKey());
  EXPECT_EQ('s', DoorGetKey());
}

TEST_F(InputTest, F9DuringLineBlanksConsoleAndStoresNothing) {
  Visit.GraphicsFlag = "0";
  std::string text;
  FakeFossil.ConsoleKeys.push_back(KeyF9);
  FakeFossil.ConsoleKeys.push_back(KeyEnter);
  InputLine(&text, 5);
  EXPECT_EQ("", text);
  EXPECT_EQ(1, Output.LocalScreenOff);
  EXPECT_EQ("\r\n", FakeFossil.CallerReceived);
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 24));
}

TEST_F(InputTest, LocalVisitReadsConsoleKeysWithWait) {
  Visit.ComPortText = "COM0";
  Gateway.PortNumber = -1;
  FakeFossil.ConsoleKeys.push_back(KeyEnter);
  EXPECT_EQ(13, DoorGetKey());
  EXPECT_TRUE(FakeFossilCallsOf(0x0C).empty());
  EXPECT_EQ(1u, FakeFossilCallsOf(0x0E).size());
  EXPECT_EQ(-1, FakeFossilCallsOf(0x0E)[0].port);
}

TEST_F(InputTest, InactivityAfterThreeRoundedMinutesAsleepMeanwhile) {
  // The wait sleeps until the rounded minute next changes, a hair past each
  // half minute: three sleeps from noon; across midnight one more, so that the
  // wait's start minute is taken again at 0:00.
  struct Row {
    const char* what;
    double start;
    const char* ends;
  } rows[] = {
      // The rounded minute reaches 723 at 12:02:30.05 (722.5 rounds to 722).
      {"noon", 43200,
       "caller=.*USER INACTIVITY TIMEOUT.*Returning to.*deinit=1\nseconds=4335[0-9]\n.*"
       "\nwaits=3\n"},
      // From 23:59 the wait's start minute is taken again at midnight.
      {"across midnight", 86340, "USER INACTIVITY TIMEOUT.*\nseconds=15[0-9]\n.*\nwaits=5\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FakeSeconds = r.start;
    TimeKeeping.ClockStart = RoundedMinuteOfDay();
    Visit.MinutesLeftText = "600";
    EXPECT_EXIT(
        {
          std::atexit(DumpAtExit);
          DoorGetKey();
        },
        testing::ExitedWithCode(0), r.ends);
  }
}

TEST_F(InputTest, LostCarrierEndsKeyWaitWithoutDriverRelease) {
  FakeFossil.Carrier = false;
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorGetKey();
      },
      testing::ExitedWithCode(ExitCarrierLost),
      "                    Carrier lost -- Returning to the BBS.\ncaller=\\[\\]\ndeinit=0\n");
}

// Runs a chat for a non-ANSI caller typing `keys` (Escape added) and returns
// what the caller received after the greeting.
std::string ChatReceives(const std::string& keys) {
  Visit.GraphicsFlag = "0";
  CallerTypes(keys + "\x1b");
  SysopChat();
  std::string greeting = "\r\n\r\nHi John, this is Sam ... \r\n\r\n";
  std::string ending = "\r\n\r\n* Chat mode ended. *\r\n";
  std::string got = FakeFossil.CallerReceived;
  EXPECT_EQ(0u, got.find(greeting));
  EXPECT_EQ(got.size() - ending.size(), got.rfind(ending));
  if (got.size() < greeting.size() + ending.size()) return got;
  return got.substr(greeting.size(), got.size() - greeting.size() - ending.size());
}

TEST_F(InputTest, ChatWrapsAtABlankAfter68) {
  std::string x70(70, 'x');
  EXPECT_EQ(x70 + "\r\ny", ChatReceives(x70 + " y"));
  EXPECT_EQ(0, Input.InChat);
}

TEST_F(InputTest, ChatBreaksTheSeventyNinthCharacterWithoutBlank) {
  std::string x78(78, 'x');
  EXPECT_EQ(x78 + "\r\nzq", ChatReceives(x78 + "zq"));
}

TEST_F(InputTest, ChatEnterAndBackspace) { EXPECT_EQ("ab\b \b\r\nc", ChatReceives("\bab\b\rc")); }

TEST_F(InputTest, ConsoleKeysActAndGiveZero) {
  Visit.GraphicsFlag = "0";
  FakeFossil.ConsoleKeys.push_back(KeyAltF1);
  EXPECT_EQ(0, DoorGetKey());
  EXPECT_EQ("", FakeFossil.CallerReceived);
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).find("Swapola v2.2"));
  FakeFossil.ConsoleKeys.push_back(KeyF1);
  EXPECT_EQ(0, DoorGetKey());
  FakeFossil.ConsoleKeys.push_back(KeyF8);
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorGetKey();
      },
      testing::ExitedWithCode(0), "Returning to Nimbulon BBS .....\\]\ndeinit=1");
}

using TimeEndTest = DoorLayerTest;

}  // namespace
