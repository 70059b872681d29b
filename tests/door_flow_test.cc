// The door as a caller and a SysOp meet it: the real swapola binary, the
// caller on pipes, the console on a pseudo-terminal, both screens read
// through a terminal emulator.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

std::string Blanks(int n) { return std::string(n > 0 ? n : 0, ' '); }

std::string Repeat(int n, char c) { return std::string(n, c); }

// A row as the screen shows it: CP437 text padded to 80 columns.
std::string ScreenRow(const std::string& cp437) {
  std::string row = cp437;
  row.resize(80, ' ');
  return Utf8(row);
}

// The character in column `col` (1-based) of a UTF-8 row.
std::string CellText(const Emulator& e, int row, int col) {
  std::string line = EmulatorRow(e, row);
  int c = 1;
  for (size_t i = 0; i < line.size();) {
    size_t len = 1;
    while (i + len < line.size() && (static_cast<unsigned char>(line[i + len]) & 0xC0) == 0x80) {
      ++len;
    }
    if (c == col) return line.substr(i, len);
    i += len;
    ++c;
  }
  return "";
}

void ExpectColor(const Emulator& e, int row, int col, int fg, int bg) {
  int f = 0, b = 0;
  EmulatorCellColor(e, row, col, &f, &b);
  EXPECT_EQ(fg, f) << "foreground at row " << row << ", column " << col;
  EXPECT_EQ(bg, b) << "background at row " << row << ", column " << col;
}

// The lightbar stands on `row` alone: HiWhite on blue there, black on white
// on the other item rows.
bool BarOn(const Emulator& e, int row) {
  for (int r = 6; r <= 12; ++r) {
    int fg = 0, bg = 0;
    EmulatorCellColor(e, r, 30, &fg, &bg);
    bool wanted = r == row ? (fg == 15 && bg == 1) : (fg == 0 && bg == 7);
    if (!wanted) return false;
  }
  return true;
}

bool WaitBar(Program* p, int row, int ms = 3000) {
  long long deadline = NowMs() + ms;
  while (!BarOn(p->caller, row)) {
    if (NowMs() >= deadline) return false;
    Pump(p, 20);
  }
  return true;
}

std::string MenuItem(int i) {
  static const char* const texts[] = {
      "   [ P ] - Post an Item       ", "   [ L ] - Leave a Message    ",
      "   [ B ] - Browse Items       ", "   [ E ] - Erase an Item      ",
      "   [ S ] - Search for Item    ", "   [ F ] - Fast Browse        ",
      "   [ Q ] - Quit back to BBS   "};
  return texts[i - 1];
}

std::string DoorSys(const std::string& eol) {
  std::string lines[32];
  for (int i = 1; i <= 31; ++i) lines[i] = "X" + std::to_string(i);
  lines[1] = "COM1:";
  lines[2] = "2400";
  lines[3] = " 8";
  lines[10] = "JANE DOE";
  lines[11] = "Springfield, IL";
  lines[15] = "50";
  lines[19] = "45";
  lines[20] = "GR";
  std::string out;
  for (int i = 1; i <= 31; ++i) out += lines[i] + eol;
  return out;
}

class DoorFlow : public DoorProgramTest {
 protected:
  // Through the introduction and the mail check to the main menu, and on an
  // ANSI screen its bar.
  void ToMenuAndItsBar() {
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    if (visit.graphics == "1") {
      ASSERT_TRUE(WaitBar(&door, 6));
    }
  }

  // Quit's closing screen, the return notice, the orderly end.
  void ExpectOrderlyQuit() {
    ASSERT_TRUE(WaitCaller(&door, " Returning to Nimbulon BBS .....")) << EmulatorText(door.caller);
    // The closing screen is cleared at once; read it from what came before.
    size_t clear = door.callerBytes.rfind("\x1b[2J");
    ASSERT_NE(std::string::npos, clear);
    Emulator closing;
    EmulatorOpen(&closing, true);
    EmulatorFeed(&closing, door.callerBytes.substr(0, clear));
    EXPECT_EQ(ScreenRow(Blanks(24) + "Thanks for using Swapola v2.20!"), EmulatorRow(closing, 1))
        << EmulatorText(closing);
    ExpectColor(closing, 1, 25, 14, 0);  // HiYellow
    EmulatorClose(&closing);
    EXPECT_EQ(ScreenRow(" Returning to Nimbulon BBS ....."), EmulatorRow(door.caller, 1));
    ExpectColor(door.caller, 1, 2, 9, 0);    // HiBlue
    ExpectColor(door.caller, 1, 15, 14, 0);  // the BBS name in HiYellow
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_FALSE(FileThere("Swapola.$$$"));
  }
};

TEST_F(DoorFlow, IntroductionBoxesAndTexts) {
  Start();
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  const Emulator& s = door.caller;
  EXPECT_EQ(ScreenRow(""), EmulatorRow(s, 1));
  EXPECT_EQ(ScreenRow(Blanks(12) + "\xC9" + Repeat(55, '\xCD') + "\xBB"), EmulatorRow(s, 2));
  EXPECT_EQ(0u, EmulatorRow(s, 3).find(Utf8(Blanks(12) + "\xBA  Swapola v2.2")))
      << EmulatorRow(s, 3);
  EXPECT_EQ("║", CellText(s, 3, 69));
  EXPECT_EQ(ScreenRow(Blanks(12) + "\xC8" + Repeat(55, '\xCD') + "\xBC"), EmulatorRow(s, 4));
  ExpectColor(s, 2, 13, 9, 0);   // HiBlue box
  ExpectColor(s, 3, 16, 11, 0);  // HiCyan title
  EXPECT_EQ(ScreenRow(""), EmulatorRow(s, 5));
  EXPECT_EQ(ScreenRow(""), EmulatorRow(s, 6));

  const char* texts[] = {
      "  Welcome, to the Nimbulon Trade Door.  This is a door which allows you  ",
      "  to post items for sale, trade or browse through the list of items for  ",
      "  sale or trade.                                                         ",
      nullptr,
      "  It also has the ability to leave a message to another user, which is   ",
      "  for replying to another user about something he or she left for sale   ",
      "  or trade.                                                              "};
  EXPECT_EQ(ScreenRow("  \xC9" + Repeat(73, '\xCD') + "\xBB"), EmulatorRow(s, 7));
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(8 + i);
    if (texts[i] == nullptr) {
      EXPECT_EQ(ScreenRow("  \xBA  " + Repeat(69, '\xC4') + "  \xBA"), EmulatorRow(s, 8 + i));
      ExpectColor(s, 8 + i, 6, 11, 0);  // HiCyan rule
    } else {
      EXPECT_EQ(ScreenRow(std::string("  \xBA") + texts[i] + "\xBA"), EmulatorRow(s, 8 + i));
      ExpectColor(s, 8 + i, 5, 14, 0);  // HiYellow text
      ExpectColor(s, 8 + i, 3, 9, 0);   // HiBlue edge
    }
  }
  EXPECT_EQ(ScreenRow("  \xC8" + Repeat(73, '\xCD') + "\xBC"), EmulatorRow(s, 15));
  EXPECT_EQ(ScreenRow(PressEnter), EmulatorRow(s, 19));
  ExpectColor(s, 19, 8, 15, 0);  // ENTER in HiWhite
  int row = 0, col = 0;
  EmulatorCursor(s, &row, &col);
  EXPECT_EQ(19, row);
  EXPECT_EQ(27, col);

  // Only Enter goes on: a blank, Y and F1 are dropped unseen.
  SendCaller(&door, " Y\x1bOP");
  Pump(&door, 300);
  EXPECT_EQ(ScreenRow(PressEnter), EmulatorRow(s, 19));
  SendCaller(&door, "\r");
  EXPECT_TRUE(WaitCaller(&door, MenuFooter));
}

TEST_F(DoorFlow, ConsoleMirrorsCallerAndShowsStatusRows) {
  // A clock standing at a whole minute keeps the time left at exactly 60.
  Start(FakeTimeEnv("@2025-03-02 10:00:00"));
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  ASSERT_TRUE(WaitConsole(&door, PressEnter)) << EmulatorText(door.console);
  Pump(&door, 100);
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(EmulatorRow(door.caller, r), EmulatorRow(door.console, r));
  }
  // The console's colours are the PC's own: black where the caller has the default.
  ExpectColor(door.console, 3, 16, 11, 0);
  ExpectColor(door.console, 8, 5, 14, 0);

  std::string name = " John Smith";
  name.resize(28, ' ');
  EXPECT_EQ(name + "   * Swapola v2.2 *                      " + "2400 BAUD " + " ",
            EmulatorRow(door.console, 24));
  EXPECT_EQ(" Time left: 60  " + std::string("  [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] "
                                             "[ESC=End Chat] "),
            EmulatorRow(door.console, 25));
  ExpectColor(door.console, 24, 2, 14, 1);  // yellow on blue
  ExpectColor(door.console, 24, 40, 14, 1);
  ExpectColor(door.console, 25, 2, 12, 0);   // time field repainted light red on black
  ExpectColor(door.console, 25, 30, 12, 1);  // the keys stay on blue
}

TEST_F(DoorFlow, WelcomeLineIsCentred) {
  struct Case {
    std::string first, bbs;
    int blanks;
  } cases[] = {
      {"JOHN", "Nimbulon BBS", 17},
      {"A", "Nine BBS!", 20},
      {"JO", "A", 24},    // 23.5 rounds to the even 24
      {"JO", "Abc", 22},  // 22.5 rounds to the even 22
      {"J", std::string(50, 'B'), 0},
      {"J", std::string(59, 'B'), 0},  // would be negative
  };
  // The visits run side by side, each in its own directory.
  std::vector<std::unique_ptr<Program>> doors;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string sub = dir.path + "/" + std::to_string(i);
    ASSERT_EQ(0, mkdir(sub.c_str(), 0700));
    Visit v;
    v.callerFirst = cases[i].first;
    v.bbsName = cases[i].bbs;
    WriteDoorSetup(sub, v);
    doors.push_back(std::make_unique<Program>());
    StartDoor(doors.back().get(), sub);
  }
  for (auto& d : doors) {
    EXPECT_TRUE(WaitCaller(d.get(), PressEnter));
    SendCaller(d.get(), "\r");
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.first + " at " + c.bbs);
    Program* d = doors[i].get();
    EXPECT_TRUE(WaitCaller(d, MenuFooter)) << EmulatorText(d->caller);
    std::string first = c.first.substr(0, 1);
    for (size_t k = 1; k < c.first.size(); ++k) first += static_cast<char>(tolower(c.first[k]));
    std::string line =
        Blanks(c.blanks) + "Welcome, " + first + ", to " + c.bbs + "'s Trading Post.";
    EXPECT_EQ(ScreenRow(line.substr(0, 80)), EmulatorRow(d->caller, 3));
    ExpectColor(d->caller, 3, c.blanks + 1, 14, 0);  // HiYellow
  }
  for (auto& d : doors) Stop(d.get());
}

TEST_F(DoorFlow, MenuBarMovesWrapsAndEnterStartsIt) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  const Emulator& s = door.caller;
  EXPECT_EQ(ScreenRow(Blanks(25) + "\xC9" + Repeat(30, '\xCD') + "\xBB"), EmulatorRow(s, 5));
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ScreenRow(Blanks(25) + "\xBA" + MenuItem(i) + "\xBA"), EmulatorRow(s, 5 + i));
    ExpectColor(s, 5 + i, 26, 9, 0);  // HiBlue edge
  }
  EXPECT_EQ(ScreenRow(Blanks(25) + "\xC8" + Repeat(30, '\xCD') + "\xBC"), EmulatorRow(s, 13));
  EXPECT_EQ(ScreenRow(Blanks(12) + "Use your arrow keys, or press the letter of your choice."),
            EmulatorRow(s, 15));
  EXPECT_EQ(ScreenRow(Blanks(16) + MenuFooter), EmulatorRow(s, 16));
  ExpectColor(s, 15, 13, 10, 0);  // HiGreen
  ExpectColor(s, 16, 17, 14, 0);  // HiYellow

  SendCaller(&door, "8");  // up from the first item wraps to Quit
  EXPECT_TRUE(WaitBar(&door, 12));
  SendCaller(&door, "2");  // down from Quit wraps to the first item
  EXPECT_TRUE(WaitBar(&door, 6));
  SendCaller(&door, "2");
  EXPECT_TRUE(WaitBar(&door, 7));
  // Keys the menu does not use, the right and left arrows and other
  // sequences included, change nothing.
  SendCaller(&door, "x9\x1b[C\x1b[D\x1bOC\x1b[5~\x1b[H");
  Pump(&door, 700);
  EXPECT_TRUE(BarOn(s, 7));
  EXPECT_EQ(ScreenRow(Blanks(25) + "\xBA" + MenuItem(2) + "\xBA"), EmulatorRow(s, 7));
  // The up and down arrows, as ANSI and as VT100 terminals send them.
  SendCaller(&door, "\x1b[A");
  EXPECT_TRUE(WaitBar(&door, 6));
  SendCaller(&door, "\x1bOA");
  EXPECT_TRUE(WaitBar(&door, 12));
  SendCaller(&door, "\x1b[B");
  EXPECT_TRUE(WaitBar(&door, 6));
  SendCaller(&door, "\x1bOB");
  EXPECT_TRUE(WaitBar(&door, 7));
  SendCaller(&door, "8");
  EXPECT_TRUE(WaitBar(&door, 6));
  SendCaller(&door, "8");
  EXPECT_TRUE(WaitBar(&door, 12));
  SendCaller(&door, "\r");  // Enter on Quit
  ExpectOrderlyQuit();
}

TEST_F(DoorFlow, LetterStartsItsItemAndTheBarRemembersIt) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  SendCaller(&door, "b");  // Browse Items starts, with no items yet
  ASSERT_TRUE(WaitCaller(&door, "There are no records; -- Try entering one!"))
      << EmulatorText(door.caller);
  int row = 0, col = 0;
  ASSERT_TRUE(EmulatorFind(door.caller, "There are no records", &row, &col));
  EXPECT_EQ(10, row);
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  EXPECT_TRUE(WaitBar(&door, 8));  // the bar stays on Browse Items
}

TEST_F(DoorFlow, QuitLeavesNoScratchFile) {
  // A scratch file left over from an earlier visit goes as well, in whatever
  // letter case DOS gave its name.
  WriteBytes("SWAPOLA.$$$", std::string(367, 'x'));
  Start();
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  SendCaller(&door, "q");
  ExpectOrderlyQuit();
  EXPECT_FALSE(FileThere("SWAPOLA.$$$"));
}

TEST_F(DoorFlow, NonAnsiCallerGetsFormFeedsAndPlainNotices) {
  visit.graphics = "0";
  Start();
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  SendCaller(&door, "Q");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
  const std::string& b = door.callerBytes;
  ASSERT_FALSE(b.empty());
  EXPECT_EQ('\x0c', b[0]);  // the first clear of the visit
  EXPECT_EQ(std::string::npos, b.find("\x1b[2J"));
  // The closing screen and the return notice use colours only through the
  // door's ANSI setting, so they reach this caller as plain text.
  size_t last = b.rfind('\x0c');
  ASSERT_NE(std::string::npos, last);
  EXPECT_EQ("Returning to Nimbulon BBS .....", b.substr(last + 1));
  size_t closing = b.rfind('\x0c', last - 1);
  ASSERT_NE(std::string::npos, closing);
  std::string screen = b.substr(closing + 1, last - closing - 1);
  EXPECT_EQ(0u, screen.find(Blanks(24) + "Thanks for using Swapola v2.20!\r\n")) << screen;
  EXPECT_EQ(std::string::npos, screen.find('\x1b')) << screen;
}

TEST_F(DoorFlow, MissingConfigurationEndsOnTheConsole) {
  struct Case {
    const char* name;
    const char* cfg;  // nullptr: no file
    bool missingNotice;
    bool link;  // swapola.cfg a link to a file of `cfg`
  } cases[] = {
      {"no file", nullptr, true, false},
      {"empty file", "", true, false},
      {"a link to an empty file", "", true, true},
      {"five lines", "a\r\nb\r\n\r\nSam Sysop\r\n\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    if (c.cfg != nullptr) WriteBytes(c.link ? "shared.cfg" : "swapola.cfg", c.cfg);
    if (c.link) {
      ASSERT_EQ(0, symlink("shared.cfg", "swapola.cfg"));
    }
    StartDoor(&p, dir.path);
    EXPECT_TRUE(WaitExit(&p, 5000));
    EXPECT_NE(0, p.exitStatus);
    EXPECT_EQ("", p.callerBytes);
    if (c.missingNotice) {
      EXPECT_TRUE(WaitConsole(&p, "Error!  Couldn't find the configuration file: swapola.cfg"))
          << EmulatorText(p.console);
      // An empty one is removed; a link, and the file it leads to, stay.
      EXPECT_EQ(c.link, FileThere("swapola.cfg"));
      EXPECT_EQ(c.link, FileThere("shared.cfg"));
      unlink("swapola.cfg");
    } else {
      EXPECT_NE(std::string::npos, EmulatorText(p.console).find("swapola.cfg"))
          << EmulatorText(p.console);
    }
    EXPECT_EQ("", SanitizerReport(p));
    Stop(&p);
  }
}

TEST_F(DoorFlow, MissingDropFileEndsOnTheConsole) {
  struct Case {
    const char* name;
    const char* def;  // nullptr: no file
    bool missingNotice;
  } cases[] = {
      {"no file", nullptr, true},
      {"empty file", "", true},
      {"five lines", "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM1\r\n2400 BAUD,N,8,1\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDoorSetup(dir.path, visit);
    unlink("DORINFO1.DEF");
    if (c.def != nullptr) WriteBytes("DORINFO1.DEF", c.def);
    Program p;
    // Runs the 3-second pause ten times as fast.
    StartDoor(&p, dir.path, FakeTimeEnv("+0 x10"));
    if (c.missingNotice) {
      EXPECT_TRUE(WaitConsole(&p, "Could not find Dorinfo1.def.  Exiting back to BBS!"))
          << EmulatorText(p.console);
      int row = 0, col = 0;
      EXPECT_TRUE(EmulatorFind(p.console, "Could not find", &row, &col));
      EXPECT_EQ(8, row);
      EXPECT_EQ(16, col);
    }
    EXPECT_TRUE(WaitExit(&p, 5000));
    EXPECT_NE(0, p.exitStatus);
    EXPECT_EQ("", p.callerBytes);
    if (c.def != nullptr && *c.def == '\0') {
      EXPECT_FALSE(FileThere("DORINFO1.DEF"));
    }
    EXPECT_EQ("", SanitizerReport(p));
    Stop(&p);
  }
}

TEST_F(DoorFlow, DoorSysIsConvertedAndUsed) {
  struct Case {
    const char* typeWord;
    const char* fileName;
    const char* eol;
  } cases[] = {
      {"DOORSYS", "DOOR.SYS", "\r\n"},
      {"doorSys", "door.sys", "\n"},  // any letter case; LF line ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    WriteDoorSetup(dir.path, visit);
    unlink("DORINFO1.DEF");
    WriteBytes("swapola.cfg",
               dir.path + "\r\nNimbulon BBS\r\n\r\nSam Sysop\r\n\r\n" + c.typeWord + "\r\n");
    WriteBytes(c.fileName, DoorSys(c.eol));
    Program p;
    StartDoor(&p, dir.path);
    EXPECT_TRUE(WaitCaller(&p, PressEnter)) << EmulatorText(p.console);
    EXPECT_EQ(
        "Nimbulon BBS\r\nSam\r\nSysop\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"
        "Springfield, IL\r\n1\r\n50\r\n45\r\n",
        ReadBytes("DORINFO1.DEF"));
    EXPECT_TRUE(WaitConsole(&p, " Jane Doe   ")) << EmulatorText(p.console);
    SendCaller(&p, "\r");
    EXPECT_TRUE(WaitCaller(&p, "Welcome, Jane, to Nimbulon BBS's Trading Post."));
    Stop(&p);
    unlink(c.fileName);
    unlink("DORINFO1.DEF");
  }
  // Too short a DOOR.SYS ends the start in an orderly way.
  WriteBytes("DOOR.SYS", "COM1:\r\n2400\r\n8\r\n");
  Program p;
  StartDoor(&p, dir.path);
  EXPECT_TRUE(WaitExit(&p, 5000));
  EXPECT_NE(0, p.exitStatus);
  EXPECT_EQ("", p.callerBytes);
  EXPECT_EQ("", SanitizerReport(p));
  Stop(&p);
}

TEST_F(DoorFlow, HangUpEndsTheVisitPromptly) {
  struct Case {
    const char* where;
    bool toMenu;
  } cases[] = {{"at the introduction", false}, {"at the main menu", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Start();
    if (c.toMenu) {
      ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
    } else {
      ASSERT_TRUE(WaitCaller(&door, PressEnter));
    }
    size_t sent = door.callerBytes.size();
    long long hungUp = NowMs();
    HangUp(&door);
    EXPECT_TRUE(WaitConsole(&door, "Carrier lost -- Returning to the BBS.", 3000))
        << EmulatorText(door.console);
    EXPECT_LT(NowMs() - hungUp, 1500);
    EXPECT_TRUE(WaitExit(&door, 5000));
    EXPECT_EQ(sent, door.callerBytes.size());  // the caller is sent nothing more
    Stop(&door);
  }
}

TEST_F(DoorFlow, InactivityEndsARemoteVisit) {
  Start(FakeTimeEnv("+0 x60"));  // a minute a second
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  long long shown = NowMs();
  // Three rounded minutes: never within the first real second (a minute).
  EXPECT_FALSE(WaitCaller(&door, "USER INACTIVITY TIMEOUT.", 1000));
  ASSERT_TRUE(WaitCaller(&door, " Returning to Nimbulon BBS .....", 8000))
      << EmulatorText(door.caller);
  EXPECT_GE(NowMs() - shown, 1500);
  // Three line ends below the prompt, then the notice in HiRed.
  EXPECT_NE(std::string::npos, door.callerBytes.find("to continue.\r\n\r\n\r\n\x1b[0;1;31;40m" +
                                                     Blanks(19) + "USER INACTIVITY TIMEOUT."))
      << door.callerBytes;
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

TEST_F(DoorFlow, TwoMinuteWarningOnceThenOutOfTime) {
  visit.minutes = "2";
  // From a whole minute, 40 times as fast: the time left is 2 at the start,
  // 0 from 1.5 minutes on (2.25 s), and inactivity cannot come before
  // 2.5 minutes (3.75 s).
  Start(FakeTimeEnv("@2025-03-02 10:00:00 x40"));
  long long started = NowMs();
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  const std::string warning = "****** WARNING: You only have 2 minutes remaining! ******";
  EXPECT_EQ(1u, Count(door.callerBytes, warning));
  EXPECT_EQ(std::string::npos, EmulatorText(door.caller).find(warning));  // erased again
  Pump(&door, static_cast<int>(3000 - (NowMs() - started)));
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, " Returning to Nimbulon BBS .....")) << EmulatorText(door.caller);
  EXPECT_NE(std::string::npos,
            door.callerBytes.find("\r\n" + Blanks(9) +
                                  "****** SORRY!!  But you are out of time!! ******"));
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ(1u, Count(door.callerBytes, warning));
  EXPECT_EQ(std::string::npos, door.callerBytes.find("USER INACTIVITY"));
}

}  // namespace

TEST_F(DoorFlow, MenuSurvivesEveryByteValue) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  // Every byte but the menu's letters, Enter (CR, LF) and the bar keys, telnet
  // commands and broken escape sequences among them.
  std::string noise;
  for (int c = 0; c < 256; ++c) {
    if (c == 13 || c == 10 || c == '8' || c == '2' || strchr("PLBESFQplbesfq", c) != nullptr)
      continue;
    if (c != 0) noise += static_cast<char>(c);
  }
  noise += std::string("\0", 1) + "\xff\xfb\x01\xff\xfd\x03\x1b[999999999999;1H\x1b[" + "\x1b";
  SendCaller(&door, noise + noise);
  // Past the half second that makes the last ESC the Escape key, not Alt-2.
  Pump(&door, 1000);
  EXPECT_LT(door.exitStatus, 0) << "the door ended";
  SendCaller(&door, "2");
  EXPECT_TRUE(WaitBar(&door, 7));
  EXPECT_EQ(ScreenRow(Blanks(16) + MenuFooter), EmulatorRow(door.caller, 16));
}

TEST_F(DoorFlow, ConsoleTerminalIsRestoredOnEveryEnd) {
  struct Case {
    const char* how;
    int signal;  // 0: quit from the menu, -1: hang-up
  } cases[] = {{"quit", 0}, {"hang-up", -1}, {"termination signal", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Start(FakeTimeEnv("+0 x10"));  // the closing pauses, quicker
    ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
    termios raw{};
    ASSERT_EQ(0, tcgetattr(door.consoleSlave, &raw));
    EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO)) << "the console is not in raw mode";
    if (c.signal == 0) {
      SendCaller(&door, "Q");
    } else if (c.signal < 0) {
      HangUp(&door);
    } else {
      kill(door.pid, c.signal);
    }
    ASSERT_TRUE(WaitExit(&door, 5000));
    termios after{};
    ASSERT_EQ(0, tcgetattr(door.consoleSlave, &after));
    EXPECT_EQ(static_cast<tcflag_t>(ICANON | ECHO | ISIG), after.c_lflag & (ICANON | ECHO | ISIG));
    Stop(&door);
  }
}

TEST_F(DoorFlow, DropFileFoundInAnyLetterCaseWithEitherLineEnd) {
  struct Case {
    const char* name;
    bool lfOnly;
  } cases[] = {{"dorinfo1.def", false}, {"Dorinfo1.Def", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDoorSetup(dir.path, visit);
    std::string def = ReadBytes("DORINFO1.DEF");
    unlink("DORINFO1.DEF");
    if (c.lfOnly) {
      std::string lf;
      for (char ch : def) {
        if (ch != '\r') lf += ch;
      }
      def = lf;
    }
    WriteBytes(c.name, def);
    StartDoor(&door, dir.path);
    EXPECT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.console);
    EXPECT_TRUE(WaitConsole(&door, " John Smith   ")) << EmulatorText(door.console);
    EXPECT_TRUE(WaitConsole(&door, "2400 BAUD")) << EmulatorText(door.console);
    Stop(&door);
    unlink(c.name);
  }
}

TEST_F(DoorFlow, ConsoleTerminalIsLeftClearedAfterTheReturnNotice) {
  Start(FakeTimeEnv("+0 x10"));  // the closing pauses, quicker
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  ASSERT_TRUE(WaitConsole(&door, "* Swapola v2.2 *")) << EmulatorText(door.console);
  SendCaller(&door, "Q");
  ASSERT_TRUE(WaitExit(&door, 5000));
  Pump(&door, 100);
  // The release hands the terminal back: what it last showed is the clear.
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ScreenRow(""), EmulatorRow(door.console, r));
  }
}

TEST_F(DoorFlow, ClosingScreenIsItsFourLinesWithABlankLineBetweenEach) {
  Start(FakeTimeEnv("+0 x10"));  // the return notice's pause, quicker
  ASSERT_NO_FATAL_FAILURE(ToMenuAndItsBar());
  SendCaller(&door, "q");
  ASSERT_NO_FATAL_FAILURE(ExpectOrderlyQuit());
  // The return notice clears it at once; read it from what came before.
  Emulator closing;
  EmulatorOpen(&closing, true);
  EmulatorFeed(&closing, door.callerBytes.substr(0, door.callerBytes.rfind("\x1b[2J")));
  const struct {
    std::string text;
    int fg;  // of the text, -1 for an empty row
  } rows[] = {
      {Blanks(24) + "Thanks for using Swapola v2.20!", 14},
      {"", -1},
      {Blanks(24) + "Written by the Swapola developers", 9},  // 23.5 to the even 24
      {"", -1},
      {Blanks(6) + "Copyright (C) 1990-2026 the Swapola developers.  All rights reserved.", 10},
      {"", -1},
      {Blanks(16) + "Ask your SysOp where to find updates of Swapola.", 15},
  };
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    const bool listed = r <= static_cast<int>(std::size(rows));
    EXPECT_EQ(ScreenRow(listed ? rows[r - 1].text : ""), EmulatorRow(closing, r));
    if (listed && rows[r - 1].fg >= 0) {
      ExpectColor(closing, r, static_cast<int>(rows[r - 1].text.find_first_not_of(' ')) + 1,
                  rows[r - 1].fg, 0);
    }
  }
  EmulatorClose(&closing);
}
