// The screens on terminals other than the one they were drawn for: a caller's
// terminal whose default colours are black on white, and consoles that draw
// lines with the terminal's own line-drawing set (shift out, shift in).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// The cells of `row` (1-based), one UTF-8 character each.
std::vector<std::string> Cells(const Emulator& e, int row) {
  std::vector<std::string> cells;
  std::string text = EmulatorRow(e, row);
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    cells.push_back(text.substr(i, n));
    i += n;
  }
  return cells;
}

// On a terminal of black text on white (its defaults): every cell painted
// black or another colour, and every character in a colour of its own.
void ExpectReadableOnWhite(const Emulator& e, const char* screen) {
  SCOPED_TRACE(screen);
  int unpainted = 0, unreadable = 0;
  std::string where;
  for (int r = 1; r <= 25; ++r) {
    std::vector<std::string> cells = Cells(e, r);
    for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
      int fg = 0, bg = 0;
      EmulatorCellColor(e, r, c, &fg, &bg);
      if (bg < 0) ++unpainted;
      if (fg < 0) fg = 0;  // the terminal's own black
      if (bg < 0) bg = 7;  // and white
      if (cells[c - 1] != " " && fg == bg) {
        if (unreadable++ == 0) where = std::to_string(r) + "," + std::to_string(c);
      }
    }
  }
  EXPECT_EQ(0, unpainted) << EmulatorText(e);
  EXPECT_EQ(0, unreadable) << "first at " << where << "\n" << EmulatorText(e);
}

class Screens : public DoorProgramTest {};

TEST_F(Screens, EveryCellIsReadableOnALightTerminal) {
  Start(Clock);
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  Pump(&door, 100);
  ExpectReadableOnWhite(door.caller, "introduction");
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  Pump(&door, 100);
  ExpectReadableOnWhite(door.caller, "main menu");

  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  SendCaller(&door, "Mountain Bike\rRed, 21 gears\r\r\r\r");
  ASSERT_TRUE(WaitCaller(&door, "Is this what you want saved (Y/n)? "));
  ExpectReadableOnWhite(door.caller, "posting form");
  SendCaller(&door, "y");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));

  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "Enter the number to start at (Max = 1): "));
  SendCaller(&door, "1\r");
  ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: "));
  ExpectReadableOnWhite(door.caller, "browse box");
  SendCaller(&door, "q");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));

  SendCaller(&door, "l");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Jane Doe\rYour lamp\rStill for sale?\r");
  ASSERT_TRUE(WaitCaller(&door, "   2: "));
  ExpectReadableOnWhite(door.caller, "message editor");
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  SendCaller(&door, "s");
  QuitAtMenu();
}

TEST(ConsoleLines, ShiftOutLineDrawingIsMadeReadyAndEnded) {
  struct Case {
    const char* name;
    bool door;
  } cases[] = {{"the door's console", true}, {"swsysop", false}};
  const std::vector<std::string> env = Plus(Clock, {"TERM=screen", "LC_ALL=C"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDirMake(&dir);
    Program p;
    if (c.door) {
      WriteDoorSetup(dir.path, Visit{});
      StartDoor(&p, dir.path, env);
      ASSERT_TRUE(WaitConsole(&p, PressEnter));
    } else {
      StartSysop(&p, dir.path, {}, env);
      ASSERT_TRUE(WaitConsole(&p, "Swapola v2.2 - SysOp Editor Program"));
      SendConsole(&p, "\r");
      ASSERT_TRUE(WaitConsole(&p, "Make your selection, or [ESC] to quit"));
    }
    Pump(&p, 200);
    // The box's lines, not the letters the line-drawing set stands on.
    std::string screen = EmulatorText(p.console);
    EXPECT_NE(std::string::npos, screen.find("──────")) << screen;
    EXPECT_EQ(std::string::npos, screen.find("qqq")) << screen;
    size_t ready = p.consoleBytes.find("\x1b)0"), shift = p.consoleBytes.find('\x0e');
    ASSERT_NE(std::string::npos, shift);
    EXPECT_LT(ready, shift);
    if (c.door) {
      SendCaller(&p, "\r");
      ASSERT_TRUE(WaitCaller(&p, MenuFooter));
      SendCaller(&p, "q");
    } else {
      SendConsole(&p, "\x1b");
    }
    ASSERT_TRUE(WaitExit(&p));
    EXPECT_EQ(0, p.exitStatus);
    // Left in its normal characters.
    EXPECT_EQ('\x0f', p.consoleBytes.back()) << testing::PrintToString(
        p.consoleBytes.substr(p.consoleBytes.size() - std::min<size_t>(40, p.consoleBytes.size())));
    EXPECT_EQ("", SanitizerReport(p));
    Stop(&p);
    TempDirRemove(&dir);
  }
}

}  // namespace
