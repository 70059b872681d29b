#include "doorio/sysop_keys.h"

#include "doorio/test_fixture.h"
#include "platform/dos.h"
#include "platform/keys.h"

namespace {

using SysopKeysTest = DoorioTest;

TEST_F(SysopKeysTest, StatusRowsFieldsAndColours) {
  DrawStatusLine();
  EXPECT_EQ(" John Smith                    * Swapola v2.2 *                      2400 BAUD  ",
            ScreenRowText(ConsoleScreen, 24));
  EXPECT_EQ(" Time left: 60    [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] [ESC=End Chat] ",
            ScreenRowText(ConsoleScreen, 25));
  EXPECT_EQ(0x1E, ConsoleScreen.cells[23][0].attr);
  EXPECT_EQ(0x1E, ConsoleScreen.cells[23][79].attr);
  EXPECT_EQ(0x1C, ConsoleScreen.cells[24][79].attr);
  EXPECT_EQ("\x1b[s\x1b[u", FakeConsoleWritten);
}

TEST_F(SysopKeysTest, LongValuesAreCutToTheirFields) {
  CallerFirstText = "BARTHOLOMEW";
  CallerLastText = "FITZWILLIAMSON-SMYTHE";
  BaudText = "115200 BAUD";
  MinutesLeftText = "12345";
  DrawStatusLine();
  std::string row24 = ScreenRowText(ConsoleScreen, 24);
  EXPECT_EQ(" Bartholomew Fitzwilliamson-   * Swapola v2.2 *", row24.substr(0, 47));
  EXPECT_EQ("115200 BAU ", row24.substr(69));
  EXPECT_EQ(" Time left:9999   [F5=Dos Shell]", ScreenRowText(ConsoleScreen, 25).substr(0, 32));
}

TEST_F(SysopKeysTest, BlankedConsoleDrawsNoStatusRows) {
  ToggleLocalScreen();
  EXPECT_EQ(1, LocalScreenOff);
  EXPECT_EQ(0x00, ConsoleScreen.cells[0][0].attr);
  DrawStatusLine();
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 24));
  ToggleLocalScreen();
  EXPECT_EQ(0, LocalScreenOff);
  EXPECT_EQ(0x07, ConsoleScreen.cells[0][0].attr);
}

// Runs a chat for a non-ANSI caller typing `keys` (Escape added) and returns
// what the caller received after the greeting.
std::string ChatReceives(const std::string& keys) {
  GraphicsFlag = "0";
  CallerTypes(keys + "\x1b");
  SysopChat();
  std::string greeting = "\r\n\r\nHi John, this is Sam ... \r\n\r\n";
  std::string ending = "\r\n\r\n* Chat mode ended. *\r\n";
  std::string got = FakeCallerReceived;
  EXPECT_EQ(0u, got.find(greeting));
  EXPECT_EQ(got.size() - ending.size(), got.rfind(ending));
  if (got.size() < greeting.size() + ending.size()) return got;
  return got.substr(greeting.size(), got.size() - greeting.size() - ending.size());
}

TEST_F(SysopKeysTest, ChatWrapsAtABlankAfter68) {
  std::string x70(70, 'x');
  EXPECT_EQ(x70 + "\r\ny", ChatReceives(x70 + " y"));
  EXPECT_EQ(0, InChat);
}

TEST_F(SysopKeysTest, ChatBreaksTheSeventyNinthCharacterWithoutBlank) {
  std::string x78(78, 'x');
  EXPECT_EQ(x78 + "\r\nzq", ChatReceives(x78 + "zq"));
}

TEST_F(SysopKeysTest, ChatEnterAndBackspace) {
  EXPECT_EQ("ab\b \b\r\nc", ChatReceives("\bab\b\rc"));
}

TEST_F(SysopKeysTest, ConsoleKeysActAndGiveZero) {
  GraphicsFlag = "0";
  FakeConsoleKeys.push_back(KeyAltF1);
  EXPECT_EQ(0, DoorGetKey());
  EXPECT_EQ("", FakeCallerReceived);
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).find("Swapola v2.2"));
  FakeConsoleKeys.push_back(KeyF1);
  EXPECT_EQ(0, DoorGetKey());
  FakeConsoleKeys.push_back(KeyF8);
  EXPECT_EXIT(
      {
        std::atexit(DumpAtExit);
        DoorGetKey();
      },
      testing::ExitedWithCode(0), "Returning to Nimbulon BBS .....\\]\ndeinit=1");
}

TEST_F(SysopKeysTest, ShellReleasesDriverSetsLongPromptAndStartsAgain) {
  DosSetEnv("SHELL", "/bin/true");
  struct Row {
    std::string prompt;
    std::string after;
  } rows[] = {{std::string(34, 'p'), std::string(34, 'p')},
              {std::string(35, 'p'), "Type `EXIT' to return to Door.$_$p >"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.prompt);
    FakeFossilReset();
    DosSetEnv("PROMPT", r.prompt);
    SysopShell();
    EXPECT_EQ(r.after, DosGetEnv("PROMPT"));
    std::vector<int> driver;
    for (const FossilRecord& c : FakeFossilCalls) {
      if (c.function == 0x04 || c.function == 0x05) driver.push_back(c.function);
    }
    EXPECT_EQ((std::vector<int>{5, 4}), driver);
    EXPECT_NE(std::string::npos,
              FakeCallerReceived.find("The Sysop has returned from DOS, thanks for waiting."));
  }
  FakeInitResult = 0;
  EXPECT_EXIT(
      SysopShell(), testing::ExitedWithCode(ExitShellFailed),
      "An error occured while trying to reinitialize\n     the game.  Returning to the BBS!");
}

}  // namespace
