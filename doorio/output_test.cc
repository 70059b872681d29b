/*
 * Runs the output functions against the fake driver and compares what they leave behind. Some
 * tests check the ordered driver calls as function, argument and port, which pins down whether
 * caller or console is served first; 0Bh carries a byte to the caller and 13h one to the console.
 * Others read rows of the console screen, where the text window must follow the caller's screen
 * while the status rows stay put. The fixture starts with an ANSI caller, so tests of the plain
 * case change GraphicsFlag first.
 */
#include "doorio/output.h"

#include "doorio/test_fixture.h"
#include "platform/console_screen.h"

namespace {

using OutputTest = DoorLayerTest;

TEST_F(OutputTest, PrintSendsWholeTextToCallerBeforeConsoleOnThePort) {
  Gateway.PortNumber = 2;
  DoorPrint("ab");
  std::vector<FossilRecord> want = {{0x0B, 'a', 2}, {0x0B, 'b', 2}, {0x13, 'a', 2}, {0x13, 'b', 2}};
  EXPECT_EQ(want, FakeFossil.Calls);
}

// Three refusals all fall on the x, which is therefore offered four times before the y has its
// turn: order is kept and nothing is doubled at the caller.
TEST_F(OutputTest, RefusedCharacterIsOfferedAgainUntilTaken) {
  FakeFossil.RefuseTransmits = 3;
  DoorPrint("xy");
  EXPECT_EQ("xxxxy", ArgsOf(0x0B));
  EXPECT_EQ("xy", FakeFossil.CallerReceived);
}

TEST_F(OutputTest, DeadLineEndsTheVisitLikeLostCarrier) {
  // Far more refusals than the 200 immediate and 900 paused retries allow, so the 1101st ends the
  // visit. That exits the process, hence the death test.
  FakeFossil.RefuseTransmits = 1000000;
  EXPECT_EXIT(DoorPrint("x"), testing::ExitedWithCode(ExitCarrierLost), "Carrier lost");
}

TEST_F(OutputTest, BlankedConsoleGetsNothingFromPrint) {
  Output.LocalScreenOff = 1;
  DoorPrint("ab");
  EXPECT_EQ("ab", FakeFossil.CallerReceived);
  EXPECT_TRUE(FakeFossilCallsOf(0x13).empty());
}

TEST_F(OutputTest, AnsiOnlyForAnsiCallers) {
  struct Row {
    std::string flag;
    // The flag must be exactly "1": an empty one or another digit counts as no ANSI.
    std::string sent;
  } rows[] = {{"1", "\x1b[0;1;31m"}, {"0", ""}, {"", ""}, {"3", ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flag);
    FakeFossilReset();
    Visit.GraphicsFlag = r.flag;
    DoorAnsi(HiRed);
    EXPECT_EQ(r.sent, FakeFossil.CallerReceived);
  }
}

TEST_F(OutputTest, ClsSendsClearAndHomeToAnsiCallerFormFeedToOthers) {
  struct Row {
    std::string flag;
    std::string sent;
  } rows[] = {{"1", "\x1b[2J\x1b[H"}, {"0", "\f"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flag);
    FakeFossilReset();
    Visit.GraphicsFlag = r.flag;
    // Leaves text on row 1, so that the blank row expected below proves a clear took place.
    SendToConsole("junk on the console");
    Output.WindowLine = 12;
    DoorCls();
    EXPECT_EQ(r.sent, FakeFossil.CallerReceived);
    EXPECT_EQ(0, Output.WindowLine);
    // The clear is the console's own: no clear sequence through 13h.
    EXPECT_EQ(std::string::npos, FakeFossil.ConsoleWritten.find("\x1b[2J"));
    EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 1));
    EXPECT_NE(std::string::npos, ScreenRowText(ConsoleScreen, 24).find("* Swapola v2.2 *"));
  }
}

// The console gets a blank and a backspace of its own first, to wipe the cursor mark; then the
// usual erase goes to the caller and after it to the console. The count of 2 repeats that whole
// sequence, not its parts.
TEST_F(OutputTest, BackspaceErasesConsoleMarkThenCallerCharacter) {
  DoorBackspace(0);
  EXPECT_TRUE(FakeFossil.Calls.empty());
  DoorBackspace(2);
  std::vector<FossilRecord> one = {{0x13, ' ', 0}, {0x13, 8, 0}, {0x0B, 8, 0},   {0x0B, ' ', 0},
                                   {0x0B, 8, 0},   {0x13, 8, 0}, {0x13, ' ', 0}, {0x13, 8, 0}};
  std::vector<FossilRecord> want = one;
  want.insert(want.end(), one.begin(), one.end());
  EXPECT_EQ(want, FakeFossil.Calls);
}

// The key is sent as a one-character string with its length, so code 0 goes out as a byte and does
// not end the text early.
TEST_F(OutputTest, EchoKeyWritesConsoleFirstNulIncluded) {
  EchoKey('q');
  EchoKey(0);
  std::vector<FossilRecord> want = {{0x13, 'q', 0}, {0x0B, 'q', 0}, {0x13, 0, 0}, {0x0B, 0, 0}};
  EXPECT_EQ(want, FakeFossil.Calls);
}

// The two sides alternate byte by byte here, unlike DoorPrint, which sends the caller the whole
// text first.
TEST_F(OutputTest, CursorSaveRestoreOnlyForAnsiConsoleThenCallerPerCharacter) {
  SaveCursor();
  std::vector<FossilRecord> want = {{0x13, 27, 0},  {0x0B, 27, 0},  {0x13, '[', 0},
                                    {0x0B, '[', 0}, {0x13, 's', 0}, {0x0B, 's', 0}};
  EXPECT_EQ(want, FakeFossil.Calls);
  Visit.GraphicsFlag = "0";
  FakeFossilReset();
  SaveCursor();
  RestoreCursor();
  EXPECT_TRUE(FakeFossil.Calls.empty());
}

TEST_F(OutputTest, LocalCursorMarkGoesToConsoleOnly) {
  ShowLocalCursor();
  // The closing backspace puts the cursor back onto the mark, so the next character written
  // replaces it.
  EXPECT_EQ("\x1b[1;5;37m_\x1b[0;40m\b", ArgsOf(0x13));
  EXPECT_TRUE(FakeFossilCallsOf(0x0B).empty());
  FakeFossilReset();
  Output.LocalScreenOff = 1;
  ShowLocalCursor();
  EXPECT_TRUE(FakeFossil.Calls.empty());
}

// Prints n numbered lines after a clear, each with its line end.
void PrintLines(int n) {
  // DoorNewline runs while the argument is built, so the line is counted, and the window scrolled
  // if due, before its text is printed.
  for (int i = 1; i <= n; ++i) DoorPrint("line " + std::to_string(i) + DoorNewline());
}

TEST_F(OutputTest, TwentyThirdLineEndScrollsTextWindowOnly) {
  DoorCls();
  std::string row24 = ScreenRowText(ConsoleScreen, 24);
  std::string row25 = ScreenRowText(ConsoleScreen, 25);
  PrintLines(22);
  EXPECT_EQ(22, ConsoleScreen.cursorRow);  // row 23, 1-based
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).rfind("line 1 ", 0));
  DoorPrint("line 23" + DoorNewline());
  EXPECT_EQ(23, Output.WindowLine);
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).rfind("line 2 ", 0));
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 22).rfind("line 23", 0));
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(ConsoleScreen, 23));
  EXPECT_EQ(22, ConsoleScreen.cursorRow);
  EXPECT_EQ(row24, ScreenRowText(ConsoleScreen, 24));
  EXPECT_EQ(row25.substr(15), ScreenRowText(ConsoleScreen, 25).substr(15));
}

// The console's window is rows 1-23 of the caller's screen, or rows 2-24 or
// 3-25 while the caller's cursor stands on row 24 or 25; the line count plays
// no part, and nothing runs into the status rows.
TEST_F(OutputTest, ConsoleShowsTheCallersRowsAroundItsCursor) {
  struct Row {
    const char* name;
    std::string after;  // printed after "bottom" and its line end on row 23
    // With the caller's cursor on row 24 the window shows rows 2-24, so row 23 appears on 22; on
    // row 25 it shows 3-25, so it appears on 21. A cursor on row 23 or above leaves it on 23.
    int bottomRow;      // the console row that shows "bottom"
    int cursorRow;      // 1-based, afterwards
    // Empty where the window has moved past "first"; "topst" is "top" written over the start of
    // "first".
    std::string firstRow;
  } rows[] = {
      {"the line end alone", "", 22, 23, ""},
      {"text goes on below", "next", 22, 23, ""},
      {"colour, then text", std::string(HiRed) + "next", 22, 23, ""},
      {"a second line end", "\r\n", 21, 23, ""},
      {"positioned at the top", "\x1b[1;1Htop", 23, 1, "topst"},
      {"colour, then positioned", std::string(HiRed) + "\x1b[5;1H", 23, 5, "first"},
      {"cursor restored", "\x1b[u", 23, 2, "first"},
      {"a full row 23", "\x1b[23;1H" + std::string(80, 'x') + "y", 22, 23, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Gives every case an empty caller view and a line count of 0, as the previous one leaves both
    // changed.
    ResetOutput();
    DoorCls();
    std::string row24 = ScreenRowText(ConsoleScreen, 24);
    DoorPrint("first" + DoorNewline());
    DoorPrint("\x1b[s\x1b[23;1H");  // ESC[s, then ESC[23;1H: positioned, not counted
    DoorPrint("bottom" + DoorNewline());
    DoorPrint(r.after);
    // Only the two DoorNewline calls count; the bare CR LF in one of the cases does not, though it
    // moves the window.
    EXPECT_EQ(2, Output.WindowLine);
    // Only the full-row case is longer than 80 characters, and its x's have overwritten "bottom"
    // on row 23.
    std::string bottom = r.after.size() > 80 ? std::string(80, 'x') : "bottom";
    EXPECT_EQ(0, ScreenRowText(ConsoleScreen, r.bottomRow).rfind(bottom, 0));
    EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).rfind(r.firstRow + " ", 0));
    EXPECT_EQ(r.cursorRow - 1, ConsoleScreen.cursorRow);
    EXPECT_EQ(row24, ScreenRowText(ConsoleScreen, 24));
  }
}

TEST_F(OutputTest, BlankedConsoleStillScrollsOnLineEnds) {
  DoorCls();
  PrintLines(22);
  Output.LocalScreenOff = 1;
  // Called without printing, so the scroll and the cursor move can only come from the count
  // reaching 23, which happens even while the console is blanked.
  DoorNewline();
  EXPECT_EQ(0, ScreenRowText(ConsoleScreen, 1).rfind("line 2 ", 0));
  EXPECT_NE(std::string::npos, FakeFossil.ConsoleWritten.find("\x1b[22;1H"));
}

TEST_F(OutputTest, BlankLinesPrintsLineEndsOnlyForPositiveCounts) {
  DoorBlankLines(0);
  DoorBlankLines(-3);
  EXPECT_EQ("", FakeFossil.CallerReceived);
  DoorBlankLines(3);
  EXPECT_EQ("\r\n\r\n\r\n", FakeFossil.CallerReceived);
  EXPECT_EQ(3, Output.WindowLine);
}

}  // namespace
