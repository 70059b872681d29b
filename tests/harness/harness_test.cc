/*
 * Checks the harness itself before the program tests rely on it: what the emulator makes of fed
 * bytes, which files a door visit gets, and how a failed start is told. Emulator cases feed bytes
 * and read back rows, cells or the cursor, all counted from 1. The start cases change the user for
 * later programs, so that setting has to be put back when they are done.
 */
#include "tests/harness/harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fake/other_user_test.h"

namespace {

struct EmulatorTest : testing::Test {
  Emulator e;
  void SetUp() override { EmulatorOpen(&e, true); }
  void TearDown() override { EmulatorClose(&e); }
};

TEST_F(EmulatorTest, Cp437BoxAndGlyphsArriveAsUnicode) {
  EmulatorFeed(&e, "\xC9\xCD\xBB\r\n\xBA\x01\xB0\xBA\r\n\xC8\xC4\xBC");
  // Each of these glyphs is three bytes in UTF-8, so three cells are 9 bytes and the four of row 2
  // are 12.
  EXPECT_EQ("╔═╗", EmulatorRow(e, 1).substr(0, 9));
  EXPECT_EQ("║☺░║", EmulatorRow(e, 2).substr(0, 12));
  EXPECT_EQ("╚─╝", EmulatorRow(e, 3).substr(0, 9));
  EXPECT_EQ("╔═╗║☺", Utf8("\xC9\xCD\xBB\xBA\x01"));
  EXPECT_EQ(80u + 2u * 3u, EmulatorRow(e, 1).size());  // 80 cells, trailing blanks kept
}

TEST_F(EmulatorTest, ControlCodesActAndFormFeedClearsAndHomes) {
  // The backspace puts the cursor back on the c, so X replaces it.
  EmulatorFeed(&e, "abc\bX\r\nline two\x07");
  EXPECT_EQ("abX ", EmulatorRow(e, 1).substr(0, 4));
  EXPECT_EQ("line two", EmulatorRow(e, 2).substr(0, 8));
  EmulatorFeed(&e,
               "\x0c"
               "top");
  EXPECT_EQ("top", EmulatorRow(e, 1).substr(0, 3));
  EXPECT_EQ(std::string(80, ' '), EmulatorRow(e, 2));
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  EXPECT_EQ(1, row);
  EXPECT_EQ(4, col);
}

TEST_F(EmulatorTest, ColoursReadBackAsPcNumbers) {
  struct Case {
    const char* sgr;
    int fg, bg;
  } cases[] = {
      {"\x1b[0;1;37m\x1b[44m", 15, 1},  // HiWhite on blue: the lightbar
      {"\x1b[0;30m\x1b[47m", 0, 7},     // black on white: a menu item
      {"\x1b[0;31m", 4, -1},            // red is PC 4
      {"\x1b[0;1;34m", 9, -1},          // bright blue
      {"\x1b[0;33m", 6, -1},            // brown
      {"\x1b[0;1;36m", 11, -1},
      {"\x1b[93m", 14, -1},  // bright colours sent as 90-97
      {"\x1b[0m", -1, -1},
  };
  // Attributes carry over between cases: the "93" entry has no leading 0, so it runs with the bold
  // of the entry before it and must still read 14.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sgr + 1);
    // Homing first puts every X in cell 1,1, the one read below.
    EmulatorFeed(&e, std::string("\x1b[H") + c.sgr + "X");
    int fg = 0, bg = 0;
    EmulatorCellColor(e, 1, 1, &fg, &bg);
    EXPECT_EQ(c.fg, fg);
    EXPECT_EQ(c.bg, bg);
  }
}

TEST_F(EmulatorTest, CursorPositionAndFind) {
  EmulatorFeed(&e,
               "\x1b[6;27H\xBA"
               "Post");
  int row = 0, col = 0;
  EmulatorCursor(e, &row, &col);
  EXPECT_EQ(6, row);
  // The box glyph takes column 27 and "Post" 28 to 31, which leaves the cursor on 32.
  EXPECT_EQ(32, col);
  ASSERT_TRUE(EmulatorFind(e, "Post", &row, &col));
  EXPECT_EQ(6, row);
  EXPECT_EQ(28, col);  // columns count characters, not UTF-8 bytes
  EXPECT_FALSE(EmulatorFind(e, "Quit", &row, &col));
}

// Opens its own emulator because the fixture's takes CP437.
TEST(Emulator, Utf8ConsoleSplitAcrossFeeds) {
  Emulator e;
  EmulatorOpen(&e, false);
  std::string box = "╔═╗";
  // Four bytes are the first glyph and one byte of the second, so the decoder has to keep a
  // partial character until the next feed.
  EmulatorFeed(&e, box.substr(0, 4));
  EmulatorFeed(&e, box.substr(4));
  EXPECT_EQ("╔═╗", EmulatorRow(e, 1).substr(0, 9));
  EmulatorClose(&e);
}

TEST(DoorSetup, WritesConfigurationAndDropFile) {
  TempDir d;
  TempDirMake(&d);
  Visit v;
  WriteDoorSetup(d.path, v);
  EXPECT_EQ(d.path + "\r\nNimbulon BBS\r\n\r\nSam Sysop\r\n\r\nDORINFO\r\n",
            ReadBytes("swapola.cfg"));
  EXPECT_EQ(
      "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\n"
      "Boston, MA\r\n1\r\n100\r\n60\r\n",
      ReadBytes("DORINFO1.DEF"));
  std::string path = d.path;
  TempDirRemove(&d);
  EXPECT_FALSE(FileThere(path));
}

// A program that cannot start is told apart from one that showed nothing.
TEST(ProgramStart, FailureIsReportedWithItsStatusAndReason) {
  TempDir d;
  TempDirMake(&d);
  const std::string closed = d.path + "/closed";
  // Mode 0700 lets only the owner in, which shuts out NobodyId.
  mkdir(closed.c_str(), 0700);
  struct Case {
    const char* name;
    std::string dir;
    int uid;
    const char* reason;
  } cases[] = {
      {"no such directory", d.path + "/missing", -1, "No such file or directory"},
      {"a directory the user may not enter", closed, NobodyId, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.uid >= 0 && geteuid() != 0) continue;  // only root may become another user
    ProgramsRunAs(c.uid, c.uid, -1);
    for (bool door : {true, false}) {
      Program p;
      if (door) {
        StartDoor(&p, c.dir);
      } else {
        StartSysop(&p, c.dir);
      }
      EXPECT_FALSE(WaitConsole(&p, "anything", 2000));
      // 126 rather than 125 shows that the change of user worked and entering the directory
      // failed.
      EXPECT_EQ(126, p.exitStatus);
      EXPECT_EQ("entering " + c.dir + ": " + c.reason, p.startError);
      EXPECT_NE(std::string::npos, EndReport(p).find("status 126 before it started: entering"))
          << EndReport(p);
      Stop(&p);
    }
    // The setting outlives the loop and would otherwise apply to programs of later tests.
    ProgramsRunAs(-1, -1, -1);
  }
  TempDirRemove(&d);
}

}  // namespace
