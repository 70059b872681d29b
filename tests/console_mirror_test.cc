// The SysOp's console mirrors the caller's screen row for row on every screen
// of the door: the console's text window is rows 1-23, the caller's screen 25
// rows, and the status rows below the window are never written over. A screen
// that runs past row 23 shows on the console moved up by as many rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// Ten times as fast on a fixed day: the two-second notices cost little.
const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

constexpr const char* StatusProduct = "* Swapola v2.2 *";

// The console's row with the blinking cursor mark of an input line taken out:
// the caller's screen has none.
std::string ConsoleRowWithoutMark(const Emulator& e, int row) {
  std::string text = EmulatorRow(e, row);
  int cursorRow = 0, cursorCol = 0;
  EmulatorCursor(e, &cursorRow, &cursorCol);
  if (cursorRow != row) return text;
  // Column to byte offset in the UTF-8 row.
  size_t at = 0;
  for (int c = 1; c < cursorCol && at < text.size(); ++c) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  if (at < text.size() && text[at] == '_') text[at] = ' ';
  return text;
}

class ConsoleMirror : public DoorProgramTest {
 protected:
  void StartVisit(const std::string& items = "", const std::string& messages = "") {
    if (!items.empty()) WriteItemFile(items);
    if (!messages.empty()) WriteBytes(dir.path + "/Swapola.Msg", messages);
    Start(Clock);
  }

  // Starts a visit with two letters for the caller and waits at the mail
  // check's question over the first, which stands on the caller's row 24.
  void ToMailboxQuestion() {
    std::string mail = MessageBytes("01-14-1991", "Jane Doe", "John Smith", "Your lamp",
                                    {"Is it still for sale?"});
    StartVisit("", mail + mail);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
    ASSERT_NO_FATAL_FAILURE(Await(" Do you wish to delete this message (Y/n)? "));
  }

  // Waits for `text` on the caller's screen, then until neither screen changes.
  void Await(const std::string& text) {
    ASSERT_TRUE(WaitCaller(&door, text)) << "waiting for " << text << "\n"
                                         << EmulatorText(door.caller);
    for (int round = 0; round < 50; ++round) {
      size_t caller = door.callerBytes.size(), console = door.consoleBytes.size();
      Pump(&door, 120);
      if (caller == door.callerBytes.size() && console == door.consoleBytes.size()) break;
    }
  }

  // Console rows 1-23 against the caller's rows moved up by `shift`; the
  // status rows are the door's own.
  void ExpectMirror(const std::string& screen, int shift = 0) {
    SCOPED_TRACE(screen);
    for (int r = 1; r <= 23; ++r) {
      int callerRow = r + shift;
      std::string want = callerRow <= 25 ? EmulatorRow(door.caller, callerRow) : Utf8("");
      if (callerRow > 25) want = std::string(80, ' ');
      EXPECT_EQ(want, ConsoleRowWithoutMark(door.console, r))
          << "console row " << r << "\ncaller:\n"
          << EmulatorText(door.caller) << "\nconsole:\n"
          << EmulatorText(door.console);
    }
    EXPECT_NE(std::string::npos, EmulatorRow(door.console, 24).find(StatusProduct))
        << EmulatorText(door.console);
    EXPECT_EQ(0u, EmulatorRow(door.console, 25).find(" Time left:")) << EmulatorText(door.console);
  }

  // ExpectMirror with the shift the caller's cursor gives: rows 1-23 while it
  // stands on one of them, else the rows up to the cursor's.
  void ExpectMirrorAtCursor(const std::string& screen) {
    int row = 0, col = 0;
    EmulatorCursor(door.caller, &row, &col);
    ExpectMirror(screen, row > 23 ? row - 23 : 0);
  }

  void Screen(const std::string& keys, const std::string& awaited, const std::string& name,
              int shift = 0) {
    if (!keys.empty()) SendCaller(&door, keys);
    ASSERT_NO_FATAL_FAILURE(Await(awaited));
    ExpectMirror(name, shift);
  }
};

TEST_F(ConsoleMirror, IntroductionAndMainMenu) {
  StartVisit();
  ASSERT_NO_FATAL_FAILURE(Await(PressEnter));
  ExpectMirror("introduction");
  ASSERT_NO_FATAL_FAILURE(Screen("\r", MenuFooter, "main menu"));
  ASSERT_NO_FATAL_FAILURE(Screen("2", MenuFooter, "bar moved"));
}

TEST_F(ConsoleMirror, PostingAndBrowsing) {
  StartVisit(NumberedItems(3));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Screen("p", "Name of Item [58]: ", "entry form"));
  ASSERT_NO_FATAL_FAILURE(Screen("Lamp\r", " 1: ", "description asked"));
  ASSERT_NO_FATAL_FAILURE(Screen("one\rtwo\rthree\rfour\r", "(Y/n)? ", "review"));
  SendCaller(&door, "n");
  ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
  ASSERT_NO_FATAL_FAILURE(Screen("b", "Enter the number to start at (Max = 3): ", "start number"));
  ASSERT_NO_FATAL_FAILURE(Screen("2\r", "[B]ack,  [N]ext,  [Q]uit: ", "record box"));
  ASSERT_NO_FATAL_FAILURE(Screen("n", "Item number 3", "next record"));
  SendCaller(&door, "q");
  ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
  ExpectMirror("menu again");
}

TEST_F(ConsoleMirror, FastBrowsePagesStayRowForRow) {
  struct Row {
    int items;
    std::vector<int> pageEnds;  // the last item of each full page
  } rows[] = {{19, {}}, {20, {20}}, {21, {20}}, {40, {20, 40}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.items);
    TearDown();
    SetUp();
    StartVisit(NumberedItems(r.items));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    SendCaller(&door, "f");
    for (int end : r.pageEnds) {
      ASSERT_NO_FATAL_FAILURE(Await("Item number " + std::to_string(end)));
      ASSERT_NO_FATAL_FAILURE(Await("Press any key for the next page..."));
      ExpectMirror("page ending with item " + std::to_string(end));
      // The page's last item whole on row 23, its entrant in column 40.
      std::string last = std::to_string(end) + ".  Item number " + std::to_string(end);
      EXPECT_EQ(last + std::string(39 - last.size(), ' ') + "John Smith",
                EmulatorRow(door.console, 23).substr(0, 49));
      SendCaller(&door, " ");
      Pump(&door, 200);
    }
    ASSERT_NO_FATAL_FAILURE(Await(PressEnter));
    ExpectMirror("last page");
    SendCaller(&door, "\r");
    ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
  }
}

TEST_F(ConsoleMirror, SearchScreens) {
  StartVisit(NumberedItems(2));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(
      Screen("s", "Use your arrow keys, or press the number of your choice", "field menu"));
  ASSERT_NO_FATAL_FAILURE(Screen("2", "[ E ] - Entry Date", "bar moved"));
  ASSERT_NO_FATAL_FAILURE(
      Screen("i", "Enter the string to search for in the Item Names.", "prompt"));
  ASSERT_NO_FATAL_FAILURE(Screen("number 2\r", "Do you wish to keep searching (Y/n)? ", "match"));
  SendCaller(&door, "\r");
  ASSERT_NO_FATAL_FAILURE(Await("Please enter the field you wish to search by:"));
  ASSERT_NO_FATAL_FAILURE(Screen("d", "Enter the string to search for in the Descriptions.", "d"));
  ASSERT_NO_FATAL_FAILURE(Screen("nowhere\r", "Sorry, could not locate nowhere!", "not found"));
}

TEST_F(ConsoleMirror, EraseScreens) {
  std::string items;
  for (int n = 1; n <= 21; ++n) items += NumberedItem(n, n % 3 == 0 ? "John Smith" : "Jane Doe");
  StartVisit(items);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  SendCaller(&door, "e");
  ASSERT_NO_FATAL_FAILURE(Await("Press any key to view the next page;"));
  ExpectMirror("first page");
  ASSERT_NO_FATAL_FAILURE(Screen(" ", "21. ", "second page"));
  ASSERT_NO_FATAL_FAILURE(Screen("3\r", "(y/N)? ", "confirmation"));
  SendCaller(&door, "\r");
  ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
  SendCaller(&door, "e");
  ASSERT_NO_FATAL_FAILURE(Await("Press any key to view the next page;"));
  SendCaller(&door, " ");
  ASSERT_NO_FATAL_FAILURE(Await("21. "));
  ASSERT_NO_FATAL_FAILURE(Screen("1\r", "You can only delete an ad YOU placed!", "not yours"));
}

TEST_F(ConsoleMirror, MessageEditorScreens) {
  StartVisit();
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Screen("l", "  To: ", "opening"));
  ASSERT_NO_FATAL_FAILURE(Screen("Jane Doe\rLamp\r", "   1: ", "entry"));
  std::string lines;
  for (int i = 1; i <= 9; ++i) lines += "message line " + std::to_string(i) + "\r";
  ASSERT_NO_FATAL_FAILURE(Screen(lines, "  10: ", "tenth line asked"));
  ASSERT_NO_FATAL_FAILURE(Screen("last\r", "ave : ", "listing and command prompt"));
  ASSERT_NO_FATAL_FAILURE(Screen("e", "Which line do you wish to Edit: ", "edit asked"));
  ASSERT_NO_FATAL_FAILURE(Screen("12\r", "Which line do you wish to Edit: ", "asked again"));
  ASSERT_NO_FATAL_FAILURE(
      Screen("10\r", "Type in the new line or press Enter to keep it as is.", "edit dialog"));
  ASSERT_NO_FATAL_FAILURE(Screen("changed\r", "  10: changed", "edited"));
  ASSERT_NO_FATAL_FAILURE(Screen("d", "Which line do you wish to Delete: ", "delete asked"));
  ASSERT_NO_FATAL_FAILURE(Screen("3\r", "Is this the line you wish to delete (Y/N): ", "delete"));
  ASSERT_NO_FATAL_FAILURE(Screen("y\r", "ave : ", "deleted"));
  ASSERT_NO_FATAL_FAILURE(Screen("l", "   3:", "listed again"));
  SendCaller(&door, "a");
  ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
}

TEST_F(ConsoleMirror, MailboxShowsMovedUpOneRow) {
  // The question stands on the caller's row 24: the console is one row up.
  ASSERT_NO_FATAL_FAILURE(ToMailboxQuestion());
  ExpectMirror("mailbox", 1);
  // Passed over: the second box follows on; both screens scroll alike.
  ASSERT_NO_FATAL_FAILURE(Screen("x\r", "Is it still for sale?", "second mailbox", 2));
}

TEST_F(ConsoleMirror, LongChatAfterTheMenuMovesUpAndSparesTheStatusRows) {
  StartVisit();
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  SendConsole(&door, "\x1b[21~");  // F10
  ASSERT_NO_FATAL_FAILURE(Await("Hi John, this is Sam ... "));
  ExpectMirror("chat opened");
  // The menu's last line is row 16, the greeting row 19: chat lines 1 to 3
  // fill rows 21 to 23, later lines run past the window.
  std::string typed;
  for (int i = 1; i <= 3; ++i) typed += "chat line " + std::to_string(i) + "\r";
  ASSERT_NO_FATAL_FAILURE(Screen(typed + "four", "four", "past the window", 1));
  ASSERT_NO_FATAL_FAILURE(Screen("\rfive\rsix", "six", "past the caller's screen", 2));
}

// After the editor's Continue the line count runs one ahead of the rows: the
// console still scrolls only with the caller.
TEST_F(ConsoleMirror, EditorContinueStaysRowForRow) {
  StartVisit();
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Screen("l", "  To: ", "opening"));
  ASSERT_NO_FATAL_FAILURE(Screen("Jane Doe\rLamp\r\r", "ave : ", "empty listing"));
  SendCaller(&door, "c");
  ASSERT_NO_FATAL_FAILURE(Await("   1: "));
  for (int n = 1; n <= 9; ++n) {
    std::string next = (n + 1 < 10 ? "   " : "  ") + std::to_string(n + 1) + ": ";
    SendCaller(&door, "line " + std::to_string(n) + "\r");
    ASSERT_NO_FATAL_FAILURE(Await("line " + std::to_string(n)));
    ASSERT_NO_FATAL_FAILURE(Await(next));
    ExpectMirrorAtCursor("after line " + std::to_string(n));
  }
}

// A chat, or the console blanked and back, then redraws by position: the
// console shows the caller's rows, not the rows it scrolled to itself.
TEST_F(ConsoleMirror, RedrawsAfterAChatOrTheBlankedConsole) {
  const struct {
    const char* name;
    std::string keys;  // on the console, at the main menu
    std::string awaited;
  } rows[] = {
      {"a chat past the caller's last row", "\x1b[21~", "* Chat mode ended. *"},
      {"the console blanked and back", "\x1b[20~\x1b[20~", MenuFooter},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    StartVisit();
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    SendConsole(&door, r.keys);
    if (r.keys == "\x1b[21~") {
      ASSERT_NO_FATAL_FAILURE(Await("Hi John, this is Sam ... "));
      SendCaller(&door, "one\rtwo\rthree\rfour\rfive\rsix\r\x1b");
    }
    ASSERT_NO_FATAL_FAILURE(Await(r.awaited));
    ExpectMirrorAtCursor("back at the menu");
    // The bar moves by position, from row 6 to row 7.
    ASSERT_NO_FATAL_FAILURE(Screen("2", MenuFooter, "bar moved"));
    ASSERT_NO_FATAL_FAILURE(
        Screen("b", "There are no records; -- Try entering one!", "next screen"));
    SendCaller(&door, "\r");
    ASSERT_NO_FATAL_FAILURE(Await(MenuFooter));
    Stop(&door);
  }
}

// The mail check's question stands on the caller's row 24; a chat there runs
// past the caller's last row.
TEST_F(ConsoleMirror, ChatAtTheMailboxQuestion) {
  ASSERT_NO_FATAL_FAILURE(ToMailboxQuestion());
  SendConsole(&door, "\x1b[21~");
  ASSERT_NO_FATAL_FAILURE(Await("Hi John, this is Sam ... "));
  ExpectMirrorAtCursor("chat opened");
  SendCaller(&door, "hello\r\x1b");
  ASSERT_NO_FATAL_FAILURE(Await("* Chat mode ended. *"));
  ExpectMirrorAtCursor("chat ended");
  SendCaller(&door, "x\r");
  ASSERT_NO_FATAL_FAILURE(Await("Is it still for sale?"));
  ExpectMirrorAtCursor("second mailbox");
}

}  // namespace
