// Today's terminals on both sides of the door: the caller's Backspace, keys
// the door does not use and cursor keys, the console's cursor keys in a local
// visit, a console terminal smaller than the screen or in a locale that is not
// UTF-8, and the demo command started without a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

constexpr const char* FieldMenu = "Please enter the field you wish to search by:";

class Keyboard : public DoorProgramTest {
 protected:
  // The highlighted row of a lightbar: the row of `rows` whose column `col`
  // stands on blue.
  int Bar(const Emulator& e, int first, int last, int col) {
    for (int r = first; r <= last; ++r) {
      int fg = 0, bg = 0;
      EmulatorCellColor(e, r, col, &fg, &bg);
      if (bg == 1) return r;
    }
    return 0;
  }
  bool WaitBar(const Emulator& e, int first, int last, int col, int row) {
    for (int waited = 0; waited < 3000; waited += 20) {
      if (Bar(e, first, last, col) == row) return true;
      Pump(&door, 20);
    }
    return false;
  }
};

TEST_F(Keyboard, BackspaceAndDeleteEraseInAnAdAndAMessage) {
  Start(Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(PostAd(&door,
                                 "Abc\x7f"
                                 "d"));
  ASSERT_NO_FATAL_FAILURE(PostAd(&door,
                                 "Xyz\b"
                                 "w"));
  std::string items = ItemFileBytes();
  ASSERT_EQ(2u * ItemRecordSize, items.size());
  EXPECT_EQ(Field("Abd", 58), items.substr(45, 58));
  EXPECT_EQ(Field("Xyw", 58), items.substr(ItemRecordSize + 45, 58));

  SendCaller(&door, "l");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Jane Doe\rLamp\rStill t\x7fhere?\x7f!\r\r");
  ASSERT_TRUE(WaitCaller(&door, "ave : "));
  EXPECT_TRUE(WaitCaller(&door, "   1: Still here!")) << EmulatorText(door.caller);
  SendCaller(&door, "s");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  std::string message = ReadBytes(dir.path + "/Swapola.Msg");
  ASSERT_EQ(static_cast<size_t>(MessageRecordSize), message.size());
  EXPECT_EQ(Field("Still here!", 70), message.substr(130, 70));
}

TEST_F(Keyboard, KeysTheDoorDoesNotUseStoreNothing) {
  Start(Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  // "é" and "£" as a CP437 terminal sends them (130 and 156), a 255 that is
  // no key, and other bytes above 127, the CP437 letters they are.
  ASSERT_NO_FATAL_FAILURE(PostAd(&door,
                                 "Caf\x82 \x9c"
                                 "5\xff\x80\x9b"
                                 "!"));
  std::string items = ItemFileBytes();
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Caf\x82 \x9c"
                  "5\x80\x9b!",
                  58),
            items.substr(45, 58));
  EXPECT_EQ(std::string::npos, items.find('\0'));
  EXPECT_TRUE(WaitCaller(&door, MenuFooter));
}

TEST_F(Keyboard, CursorKeysMoveTheSearchFieldMenuAndALoneEscapeLeavesIt) {
  Start(Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  SendCaller(&door, "s");
  ASSERT_TRUE(WaitCaller(&door, FieldMenu));
  ASSERT_TRUE(WaitBar(door.caller, 6, 10, 30, 6));
  struct Step {
    const char* keys;
    int row;
  } steps[] = {
      {"\x1b[B", 7},
      {"\x1bOB", 8},
      {"\x1b[A", 7},
      {"\x1bOA", 6},
      {"\x1b[A", 10},
      // Right and left change nothing.
      {"\x1b[C\x1b[D\x1bOD\x1bOC", 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys + 1);
    SendCaller(&door, s.keys);
    EXPECT_TRUE(WaitBar(door.caller, 6, 10, 30, s.row)) << Bar(door.caller, 6, 10, 30);
  }
  Pump(&door, 300);
  EXPECT_TRUE(WaitCaller(&door, FieldMenu));
  SendCaller(&door, "\x1b");
  EXPECT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
}

// Function and editing keys as xterm and the Linux console send them, Shift-Tab
// and Alt with letters the menu takes: each sequence is one key the door does
// not use. `sysopKeys` adds those the console acts on in a visit.
std::vector<std::string> UnusedKeys(bool sysopKeys) {
  std::vector<std::string> keys = {
      "\x1bOP",
      "\x1bOQ",
      "\x1bOR",
      "\x1bOS",
      "\x1b[17~",
      "\x1b[18~",
      "\x1b[23~",
      "\x1b[24~",
      "\x1b[[A",
      "\x1b[[B",
      "\x1b[[C",
      "\x1b[[D",
      "\x1b[11~",
      "\x1b[12~",
      "\x1b[13~",
      "\x1b[14~",
      "\x1b[1~",
      "\x1b[4~",
      "\x1b[2~",
      "\x1b[3~",
      "\x1b[5~",
      "\x1b[6~",
      "\x1b[H",
      "\x1b[F",
      "\x1bOH",
      "\x1bOF",
      "\x1b[Z",
      "\x1bp",
      "\x1bq",
      "\x1bQ",
      "\x1b"
      "f",
      "\x1b"
      "2",
  };
  if (sysopKeys) {
    for (const char* k : {"\x1b[15~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[[E"})
      keys.push_back(k);
  }
  return keys;
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string all;
  for (const std::string& k : keys) all += k;
  return all;
}

TEST_F(Keyboard, FunctionAndEditingKeysDoNothingAtTheMenuOrInAField) {
  struct Case {
    const char* name;
    bool local;  // typed on the console of a local visit, else on the caller's line
  } cases[] = {{"caller's line", false}, {"console, local visit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    visit.comPort = c.local ? "COM0" : "COM1";
    Start(Clock);
    Emulator& screen = c.local ? door.console : door.caller;
    auto send = [&](const std::string& bytes) {
      if (c.local) {
        SendConsole(&door, bytes);
      } else {
        SendCaller(&door, bytes);
      }
    };
    auto wait = [&](const char* text) {
      return c.local ? WaitConsole(&door, text) : WaitCaller(&door, text);
    };
    ASSERT_TRUE(wait(PressEnter));
    send("\r");
    ASSERT_TRUE(wait(MenuFooter));
    ASSERT_TRUE(WaitBar(screen, 6, 12, 30, 6));
    // At the menu, one at a time: no command starts, the bar stays, the door goes on.
    for (const std::string& k : UnusedKeys(!c.local)) {
      SCOPED_TRACE(testing::PrintToString(k));
      send(k);
      Pump(&door, 60);
      ASSERT_LT(door.exitStatus, 0) << "the door ended";
      EXPECT_EQ(6, Bar(screen, 6, 12, 30));
      EXPECT_NE(std::string::npos, EmulatorText(screen).find(MenuFooter)) << EmulatorText(screen);
    }
    // In a text field they and the cursor keys store and echo nothing.
    send("p");
    ASSERT_TRUE(wait("Name of Item [58]: "));
    send("A" + Joined(UnusedKeys(!c.local)) + "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD" + "B");
    Pump(&door, 300);
    int row = 0, col = 0;
    ASSERT_TRUE(EmulatorFind(screen, "Name of Item [58]: ", &row, &col));
    // Past "AB" only blanks and the console's cursor mark.
    std::string shown = EmulatorRow(screen, row);
    EXPECT_EQ(0u, shown.find("Name of Item [58]: AB")) << shown;
    EXPECT_EQ(std::string::npos, shown.find_first_not_of(" _", 21)) << shown;
    send("\r\r\r\r\r");
    ASSERT_TRUE(wait("(Y/n)? "));
    send("y");
    ASSERT_TRUE(wait(MenuFooter));
    std::string items = ItemFileBytes();
    ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
    EXPECT_EQ(Field("AB", 58), items.substr(45, 58));
    EXPECT_EQ(Field("", 66), items.substr(103, 66));
    send("q");
    EXPECT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    Stop(&door);
    door = Program{};
    std::remove((dir.path + "/Swapola.Dat").c_str());
  }
}

TEST_F(Keyboard, ConsoleTypesAccentedLettersAsTheCodePage) {
  visit.comPort = "COM0";
  Start(Clock);
  ASSERT_TRUE(WaitConsole(&door, PressEnter));
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter));
  SendConsole(&door, "p");
  ASSERT_TRUE(WaitConsole(&door, "Name of Item [58]: "));
  // A UTF-8 terminal's "Café £5 Ωx", an emoji CP437 lacks and a broken byte.
  SendConsole(&door,
              "Caf\xc3\xa9 \xc2\xa3"
              "5 \xce\xa9\xf0\x9f\x99\x82\xc3x\r\r\r\r\r");
  ASSERT_TRUE(WaitConsole(&door, "(Y/n)? "));
  EXPECT_TRUE(WaitConsole(&door, "Name of Item: Café £5 Ωx")) << EmulatorText(door.console);
  SendConsole(&door, "y");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter));
  std::string items = ItemFileBytes();
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Caf\x82 \x9c"
                  "5 \xeax",
                  58),
            items.substr(45, 58));
}

TEST_F(Keyboard, ConsoleCursorKeysMoveTheMenuInALocalVisit) {
  visit.comPort = "COM0";
  Start(Clock);
  ASSERT_TRUE(WaitConsole(&door, PressEnter));
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter));
  ASSERT_TRUE(WaitBar(door.console, 6, 12, 30, 6));
  struct Step {
    const char* keys;
    int row;
  } steps[] = {{"\x1b[B", 7}, {"\x1bOB", 8},  {"\x1b[A", 7},
               {"\x1bOA", 6}, {"\x1b[A", 12}, {"\x1b[C\x1b[D", 12}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys + 1);
    SendConsole(&door, s.keys);
    EXPECT_TRUE(WaitBar(door.console, 6, 12, 30, s.row)) << Bar(door.console, 6, 12, 30);
  }
  SendConsole(&door, "\r");  // Quit, from the bar
  EXPECT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

TEST_F(Keyboard, SmallConsoleIsAskedToGrowAndShowsANotice) {
  WriteDoorSetup(dir.path, visit);
  StartDoorWithConsole(&door, dir.path, 24, 80, Clock);
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  ASSERT_TRUE(WaitConsole(&door, PressEnter));
  Pump(&door, 200);
  EXPECT_NE(std::string::npos, door.consoleBytes.find("\x1b[8;25;80t"));
  EXPECT_EQ(0u, EmulatorRow(door.console, 24)
                    .find("This terminal is 80 x 24: make it 80 x 25 or larger to see the "
                          "whole screen."))
      << EmulatorText(door.console);
  for (int r = 1; r <= 23; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(EmulatorRow(door.caller, r), EmulatorRow(door.console, r));
  }
  EXPECT_EQ(std::string(80, ' '), EmulatorRow(door.console, 25));
}

// The notice is the door's: its last screen is left on the terminal without it.
TEST_F(Keyboard, SmallConsoleIsLeftWithoutTheNotice) {
  WriteDoorSetup(dir.path, visit);
  StartDoorWithConsole(&door, dir.path, 24, 80, Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_TRUE(WaitConsole(&door, "This terminal is 80 x 24")) << EmulatorText(door.console);
  SendCaller(&door, "q");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
  for (int r = 1; r <= 24; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(std::string(80, ' '), EmulatorRow(door.console, r));
  }
}

TEST_F(Keyboard, ConsoleOutsideAUtf8LocaleUsesLineDrawingAndAscii) {
  Start(Plus(Clock, {"LC_ALL=C"}));
  ASSERT_TRUE(WaitConsole(&door, PressEnter));
  Pump(&door, 200);
  EXPECT_TRUE(std::none_of(door.consoleBytes.begin(), door.consoleBytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  // The double-lined box in the terminal's single lines: ESC ( 0 line drawing.
  std::string top = std::string(12, ' ') + "┌";
  for (int i = 0; i < 55; ++i) top += "─";
  top += "┐" + std::string(80 - 69, ' ');
  EXPECT_EQ(top, EmulatorRow(door.console, 2)) << EmulatorText(door.console);
  EXPECT_EQ(EmulatorRow(door.caller, 8).substr(0, 2) + "│",
            EmulatorRow(door.console, 8).substr(0, 5));
}

TEST(Demo, WithoutATerminalItSaysSoAndEnds) {
  PipedRun run = RunPiped(std::string(SOURCE_DIR) + "/scripts/demo.sh", {}, {});
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("", run.out);
  EXPECT_NE(std::string::npos, run.err.find("scripts/demo.sh needs a terminal")) << run.err;
}

}  // namespace
