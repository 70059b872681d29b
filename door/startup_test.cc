/*
 * Runs the whole start against configuration and drop files written by the fixture, and draws the
 * introduction by itself. `RunDoor` never returns, so it runs inside `EXPECT_EXIT`, in a child
 * process. What the child changes in memory is lost to the test, which therefore judges by the
 * exit code, the error output and the files left on disk. `ShowIntro` does return, so it is called
 * directly and its screen is read back.
 */
#include "door/startup.h"

#include <filesystem>

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

// The other members keep their defaults, so directory and drop file type come from the
// configuration file.
DoorCommand Command(const std::string& args) {
  DoorCommand c;
  c.args = args;
  return c;
}

namespace fs = std::filesystem;

class StartupTest : public DoorTest {
 protected:
  void WriteConfig(const std::string& line4, const std::string& line6) {
    WriteBytes("swapola.cfg", DosLines({dir_, "Nimbulon BBS", "unused", line4, "", line6}));
  }
  // The caller here is John Smith, while `WriteDoorSys` names Jane Doe, so the file's content
  // tells whether a conversion took place. `sysopFirst` serves as a further mark.
  void WriteDorinfo(const std::string& sysopFirst) {
    WriteBytes("DORINFO1.DEF",
               DosLines({"Nimbulon BBS", sysopFirst, "SYSOP", "COM1", "2400 BAUD,N,8,1", "0",
                         "JOHN", "SMITH", "Boston, MA", "1", "100", "60"}));
  }
  void WriteDoorSys() {
    // Every line starts as "0" and a few are then replaced. The indexes count from 0: `lines[9]`
    // is the file's tenth line.
    std::vector<std::string> lines(31, "0");
    lines[0] = "COM1:";
    lines[1] = "2400";
    lines[2] = "8";
    lines[9] = "JANE DOE";
    lines[10] = "Springfield";
    lines[14] = "100";
    lines[18] = "60";
    lines[19] = "GR";
    WriteBytes("DOOR.SYS", DosLines(lines));
  }
};

TEST_F(StartupTest, AMissingOrShortConfigurationEndsBeforeTheDriver) {
  WriteBytes("empty.cfg", "");
  // Five lines, one fewer than the start needs. The empty file above exists, yet it must give the
  // same notice as a missing one.
  WriteBytes("short.cfg", DosLines({"a", "b", "c", "d", "e"}));
  const struct {
    std::string args;
    std::string notice;
  } rows[] = {
      {"", "Couldn't find the configuration file: \n"},
      {"   ", "Couldn't find the configuration file: \n"},
      {"missing.cfg", "Couldn't find the configuration file: missing.cfg"},
      {"  empty.cfg", "Couldn't find the configuration file: empty.cfg"},
      {"short.cfg", "fewer than six lines: short.cfg"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    // The last argument is a pattern searched for in the child's error output, so a part of the
    // notice is enough.
    EXPECT_EXIT(RunDoor(Command(row.args)), testing::ExitedWithCode(ExitFailure), row.notice);
  }
  EXPECT_FALSE(fs::exists("empty.cfg"));  // an empty one is removed by the test
  EXPECT_TRUE(FakeFossil.Calls.empty());
}

TEST_F(StartupTest, TypeWordAndSysopNameReachTheConverter) {
  const struct {
    std::string line4, line6;
    bool converted;
    std::string first, last;
  } rows[] = {
      {"Sam Sysop", "DOORSYS", true, "Sam", "Sysop"},
      {"Sam Sysop", "doorSys", true, "Sam", "Sysop"},
      {"Sysop", "doorsys", true, "Sysop", ""},
      {"Sam Q Sysop", "DOORSYS", true, "Sam", "Q Sysop"},
      {"Sam Sysop", " DOORSYS", false, "", ""},
      {"Sam Sysop", "DOORSYS ", false, "", ""},
      {"Sam Sysop", "", false, "", ""},
  };
  // The type word counts in any letter case but not with a blank on either side. The name is split
  // at its first blank: "Sam Q Sysop" gives "Sam" and "Q Sysop".
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line4 + "/" + row.line6);
    WriteConfig(row.line4, row.line6);
    // All files are written anew for each row, since the run before may have converted this one.
    WriteDorinfo("UNCONVERTED");
    WriteDoorSys();
    FakeFossil.CallerKeys = {'\r', 'Q'};  // past the introduction, then Quit
    EXPECT_EXIT(RunDoor(Command("swapola.cfg")), testing::ExitedWithCode(ExitOrderly), "");
    std::string dorinfo = ReadBytes("DORINFO1.DEF");
    if (row.converted) {
      // The length covers three lines with their line ends: 12 + 2 for the board name, then each
      // name and 2. For Sam Sysop that is 14 + 5 + 7 = 26.
      EXPECT_EQ(DosLines({"Nimbulon BBS", row.first, row.last}),
                dorinfo.substr(0, 14 + row.first.size() + 2 + row.last.size() + 2));
      EXPECT_NE(std::string::npos, dorinfo.find("\r\nJANE\r\nDOE\r\n"));
    } else {
      // A find at position 0 means that the file still begins with the mark, so it was not
      // converted.
      EXPECT_EQ(0u, dorinfo.find("Nimbulon BBS\r\nUNCONVERTED\r\n"));
    }
  }
}

TEST_F(StartupTest, QuitRemovesTheScratchFile) {
  // An empty sixth line selects Dorinfo, so the file written next is used without conversion.
  WriteConfig("Sam Sysop", "");
  WriteDorinfo("SAM");
  WriteBytes("SWAPOLA.$$$", "old contents");
  FakeFossil.CallerKeys = {'\r', 'q'};
  EXPECT_EXIT(RunDoor(Command("swapola.cfg")), testing::ExitedWithCode(ExitOrderly), "");
  // Both spellings are checked, because they are two different files where the file system tells
  // letter case apart.
  EXPECT_FALSE(fs::exists("SWAPOLA.$$$"));
  EXPECT_FALSE(fs::exists("Swapola.$$$"));
}

TEST_F(StartupTest, IntroductionBoxes) {
  FakeFossil.CallerKeys = {'\r'};
  ShowIntro();
  const std::string twelve(12, ' ');
  // 69 cells are 12 blanks, the two borders and 55 between them; the text box below has 2 + 1 + 73
  // + 1 = 77. Frame characters are single bytes, so string positions equal columns less one.
  EXPECT_EQ(twelve + "\xC9" + std::string(55, '\xCD') + "\xBB",
            ScreenRowText(ConsoleScreen, 2).substr(0, 69));
  std::string title = ScreenRowText(ConsoleScreen, 3);
  EXPECT_EQ(twelve + "\xBA  Swapola v2.2", title.substr(0, 27));
  // Index 68 is column 69. The border standing there shows that the title was padded to its full
  // 55 characters.
  EXPECT_EQ("\xBA", title.substr(68, 1));
  EXPECT_EQ(std::string(11, ' '), title.substr(69, 11));
  EXPECT_EQ(twelve + "\xC8" + std::string(55, '\xCD') + "\xBC",
            ScreenRowText(ConsoleScreen, 4).substr(0, 69));
  EXPECT_EQ("  \xC9" + std::string(73, '\xCD') + "\xBB",
            ScreenRowText(ConsoleScreen, 7).substr(0, 77));
  EXPECT_EQ("  \xBA  Welcome, to the Nimbulon Trade Door.  This is a door which allows you  \xBA",
            ScreenRowText(ConsoleScreen, 8).substr(0, 77));
  EXPECT_EQ("  \xBA  " + std::string(69, '\xC4') + "  \xBA",
            ScreenRowText(ConsoleScreen, 11).substr(0, 77));
  EXPECT_EQ("  \xBA  or trade." + std::string(62, ' ') + "\xBA",
            ScreenRowText(ConsoleScreen, 14).substr(0, 77));
  EXPECT_EQ("  \xC8" + std::string(73, '\xCD') + "\xBC",
            ScreenRowText(ConsoleScreen, 15).substr(0, 77));
  EXPECT_EQ("Press [ENTER] to continue.", ScreenRowText(ConsoleScreen, 19).substr(0, 26));
}

}  // namespace
