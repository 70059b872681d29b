// The SysOp's keys on the console while a caller uses the door: chat, console
// blanking, the caller sent back, the DOS shell, the credits, and the status
// rows they work beside. The real swapola binary, the caller on pipes, the
// console on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// The console keys as an xterm sends them.
constexpr const char* F5 = "\x1b[15~";
constexpr const char* F8 = "\x1b[19~";
constexpr const char* F9 = "\x1b[20~";
constexpr const char* F10 = "\x1b[21~";
constexpr const char* AltF1 = "\x1b[1;3P";

constexpr const char* Greeting = "Hi John, this is Sam ... ";
constexpr const char* ChatEnded = "* Chat mode ended. *";
constexpr const char* ReturnNotice = " Returning to Nimbulon BBS .....";
constexpr const char* Credits = "Swapola v2.2 - a classified-ads trading post for BBS callers.";
constexpr const char* KeysRow = "  [F5=Dos Shell] [F8=BBS] [F9=Screen] [F10=Chat] [ESC=End Chat] ";

std::string Blanks(int n) { return std::string(n > 0 ? n : 0, ' '); }

std::string ScreenRow(const std::string& text) {
  std::string row = text;
  row.resize(80, ' ');
  return Utf8(row);
}

// The caller's bytes without their colour sequences (chat sets one before every key).
std::string WithoutColors(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = bytes.find_first_not_of("0123456789;", i + 2);
      if (end != std::string::npos && bytes[end] == 'm') {
        i = end;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

void ExpectColor(const Emulator& e, int row, int col, int fg, int bg) {
  int f = 0, b = 0;
  EmulatorCellColor(e, row, col, &f, &b);
  EXPECT_EQ(fg, f) << "foreground at row " << row << ", column " << col;
  EXPECT_EQ(bg, b) << "background at row " << row << ", column " << col;
}

bool RowsBlank(const Emulator& e, int from, int to) {
  for (int r = from; r <= to; ++r) {
    if (EmulatorRow(e, r) != ScreenRow("")) return false;
  }
  return true;
}

bool WaitConsoleBlank(Program* p, int from, int to, int ms = 3000) {
  long long deadline = NowMs() + ms;
  while (!RowsBlank(p->console, from, to)) {
    if (NowMs() >= deadline) return false;
    Pump(p, 20);
  }
  return true;
}

// The row `text` stands on, 0 when it is not shown.
int RowOf(const Emulator& e, const std::string& text) {
  int row = 0, col = 0;
  return EmulatorFind(e, text, &row, &col) ? row : 0;
}

bool WaitConsoleRow(Program* p, const std::string& text, int row, int ms = 3000) {
  long long deadline = NowMs() + ms;
  while (RowOf(p->console, text) != row) {
    if (NowMs() >= deadline) return false;
    Pump(p, 20);
  }
  return true;
}

// Pumps for `ms` and tells whether the caller was sent anything but colours
// meanwhile (a prompt sets its colour again before each wait for a key).
bool CallerSeesNothingNew(Program* p, int ms) {
  size_t before = p->callerBytes.size();
  Pump(p, ms);
  return WithoutColors(p->callerBytes.substr(before)).empty();
}

class ConsoleKeys : public DoorProgramTest {
 protected:
  // Through the introduction to the main menu, shown on both screens.
  void ToMenuOnBothScreens() {
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
    Pump(&door, 200);
  }

  void QuitFromMenu() {
    SendCaller(&door, "Q");
    ASSERT_TRUE(WaitCaller(&door, ReturnNotice)) << EmulatorText(door.caller);
    ASSERT_TRUE(WaitExit(&door, 5000));
    EXPECT_EQ(0, door.exitStatus);
  }
};

TEST_F(ConsoleKeys, ChatMergesBothKeyboardsWrapsAndEndsOnCallersEscape) {
  Start(FakeTimeEnv("+0 x10"));
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  SendConsole(&door, F10);
  ASSERT_TRUE(WaitCaller(&door, Greeting)) << EmulatorText(door.caller);
  ASSERT_TRUE(WaitConsole(&door, Greeting)) << EmulatorText(door.console);

  SendCaller(&door, "abc");
  ASSERT_TRUE(WaitCaller(&door, "abc"));
  SendConsole(&door, "xyz");
  EXPECT_TRUE(WaitCaller(&door, "abcxyz")) << EmulatorText(door.caller);
  EXPECT_TRUE(WaitConsole(&door, "abcxyz")) << EmulatorText(door.console);

  // F10 again changes nothing the caller sees.
  std::string before = EmulatorText(door.caller);
  SendConsole(&door, F10);
  Pump(&door, 300);
  EXPECT_EQ(before, EmulatorText(door.caller));
  EXPECT_EQ(1u, Count(door.callerBytes, Greeting));

  // A blank after 67 characters stays on its line; one after 70 wraps the
  // line and is not shown; the 79th character of a line without blanks opens
  // the next line.
  const std::string b67(67, 'b'), a70(70, 'a'), d78(78, 'd');
  SendCaller(&door, "\r" + b67 + " c\r" + a70 + " next\r" + d78 + "ef\r");
  ASSERT_TRUE(WaitCaller(&door, "ef")) << EmulatorText(door.caller);
  const Emulator& e = door.caller;
  int r = RowOf(e, b67);
  ASSERT_NE(0, r) << EmulatorText(e);
  EXPECT_EQ(ScreenRow(b67 + " c"), EmulatorRow(e, r));
  r = RowOf(e, a70);
  ASSERT_NE(0, r) << EmulatorText(e);
  EXPECT_EQ(ScreenRow(a70), EmulatorRow(e, r));
  EXPECT_EQ(ScreenRow("next"), EmulatorRow(e, r + 1));
  r = RowOf(e, d78);
  ASSERT_NE(0, r) << EmulatorText(e);
  EXPECT_EQ(ScreenRow(d78), EmulatorRow(e, r));
  EXPECT_EQ(ScreenRow("ef"), EmulatorRow(e, r + 1));
  std::string plain = WithoutColors(door.callerBytes);
  EXPECT_NE(std::string::npos, plain.find(a70 + "\r\nnext")) << "the wrapping blank was sent";
  EXPECT_NE(std::string::npos, plain.find(d78 + "\r\nef"));

  SendCaller(&door, "\x1b");
  EXPECT_TRUE(WaitCaller(&door, ChatEnded)) << EmulatorText(door.caller);
  EXPECT_TRUE(WaitConsole(&door, ChatEnded)) << EmulatorText(door.console);
  // The menu that was waiting gets key 0 and does nothing with it.
  Pump(&door, 200);
  before = EmulatorText(door.caller);
  EXPECT_TRUE(CallerSeesNothingNew(&door, 400));
  EXPECT_EQ(before, EmulatorText(door.caller));
  ASSERT_NO_FATAL_FAILURE(QuitFromMenu());
}

TEST_F(ConsoleKeys, BlankedConsoleKeepsTimeAndScrollingButShowsNoOutput) {
  // A clock standing at a whole minute keeps the time left at exactly 60.
  Start(FakeTimeEnv("@2025-03-02 10:00:00"));
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  SendConsole(&door, F9);
  ASSERT_TRUE(WaitConsoleBlank(&door, 1, 25)) << EmulatorText(door.console);
  EXPECT_TRUE(CallerSeesNothingNew(&door, 300));

  // A chat while blanked: the caller gets it all, the console only the time.
  SendConsole(&door, F10);
  ASSERT_TRUE(WaitCaller(&door, Greeting)) << EmulatorText(door.caller);
  Pump(&door, 200);
  EXPECT_TRUE(RowsBlank(door.console, 1, 24)) << EmulatorText(door.console);
  EXPECT_EQ(ScreenRow(" Time left: 60"), EmulatorRow(door.console, 25));
  ExpectColor(door.console, 25, 2, 12, 0);

  // Enough line ends to fill the window: from then on each one scrolls it
  // and leaves the console cursor on row 22.
  SendCaller(&door, std::string(30, '\r') + "zz");
  ASSERT_TRUE(WaitCaller(&door, "zz")) << EmulatorText(door.caller);
  Pump(&door, 200);
  EXPECT_TRUE(RowsBlank(door.console, 1, 24)) << EmulatorText(door.console);
  // The credits are written on the console whatever its state: a mark to
  // watch the scrolling by.
  SendConsole(&door, AltF1);
  ASSERT_TRUE(WaitConsoleRow(&door, Credits, 22)) << EmulatorText(door.console);
  SendCaller(&door, "\r\r\r");
  ASSERT_TRUE(WaitConsoleRow(&door, Credits, 19)) << EmulatorText(door.console);
  EXPECT_TRUE(RowsBlank(door.console, 1, 18)) << EmulatorText(door.console);
  EXPECT_TRUE(RowsBlank(door.console, 20, 24)) << EmulatorText(door.console);
  EXPECT_EQ(std::string::npos, door.callerBytes.find(Credits));

  // F9 again: the console shows at once the caller's screen as it stands
  // (rows 3-25, the cursor on row 25) and the status rows, while the chat
  // goes on.
  SendConsole(&door, F9);
  ASSERT_TRUE(WaitConsole(&door, "* Swapola v2.2 *")) << EmulatorText(door.console);
  for (int r = 1; r <= 22; ++r) {
    EXPECT_EQ(EmulatorRow(door.caller, r + 2), EmulatorRow(door.console, r)) << "row " << r;
  }
  EXPECT_EQ(ScreenRow("_"), EmulatorRow(door.console, 23));
  SendCaller(&door, "hello");
  EXPECT_TRUE(WaitConsole(&door, "hello")) << EmulatorText(door.console);
  SendConsole(&door, "\x1b");  // the SysOp's Escape ends the chat too
  EXPECT_TRUE(WaitConsole(&door, ChatEnded)) << EmulatorText(door.console);
  EXPECT_TRUE(WaitCaller(&door, ChatEnded)) << EmulatorText(door.caller);
  // The next clear brings the status rows back.
  SendCaller(&door, "B");
  EXPECT_TRUE(WaitConsole(&door, "There are no records; -- Try entering one!"))
      << EmulatorText(door.console);
  EXPECT_TRUE(WaitConsole(&door, "* Swapola v2.2 *")) << EmulatorText(door.console);
  EXPECT_EQ(" Time left: 60  " + std::string(KeysRow), EmulatorRow(door.console, 25));
}

TEST_F(ConsoleKeys, F8SendsTheCallerBackAtOnce) {
  Start(FakeTimeEnv("+0 x10"));
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  long long pressed = NowMs();
  SendConsole(&door, F8);
  ASSERT_TRUE(WaitExit(&door, 5000));
  EXPECT_LT(NowMs() - pressed, 3000);
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ(ScreenRow(ReturnNotice), EmulatorRow(door.caller, 1));
  EXPECT_EQ(std::string::npos, door.callerBytes.find("Thanks for using"));  // no closing screen
}

TEST_F(ConsoleKeys, F5RunsTheShellOnTheConsoleOnly) {
  struct Case {
    std::string prompt, shellSees;
  } cases[] = {
      {std::string(35, 'q'), "Type `EXIT' to return to Door.$_$p >"},
      {std::string(34, 'q'), std::string(34, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PROMPT of " + std::to_string(c.prompt.size()));
    std::vector<std::string> env = FakeTimeEnv("+0 x10");
    env.push_back("SHELL=/bin/sh");
    env.push_back("PROMPT=" + c.prompt);
    Start(env);
    ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
    size_t mark = door.callerBytes.size();
    SendConsole(&door, F5);
    ASSERT_TRUE(WaitCaller(&door, "The Sysop has Shelled to DOS, please wait...."))
        << EmulatorText(door.caller);
    // Typing waits for the terminal the shell gets, so that no key reaches the door.
    long long deadline = NowMs() + 5000;
    termios t{};
    while (tcgetattr(door.consoleSlave, &t) == 0 && (t.c_lflag & ICANON) == 0 &&
           NowMs() < deadline) {
      Pump(&door, 20);
    }
    ASSERT_NE(0u, t.c_lflag & ICANON) << "the shell never got the console";
    SendConsole(&door, "echo shell-$((40+2))\n");
    EXPECT_TRUE(WaitConsole(&door, "shell-42")) << EmulatorText(door.console);
    SendConsole(&door, "echo \"P=$PROMPT\"\n");
    EXPECT_TRUE(WaitConsole(&door, "P=" + c.shellSees)) << EmulatorText(door.console);
    SendConsole(&door, "exit\n");
    ASSERT_TRUE(WaitCaller(&door, "The Sysop has returned from DOS, thanks for waiting."))
        << EmulatorText(door.caller);
    std::string sent = door.callerBytes.substr(mark);
    EXPECT_EQ(std::string::npos, sent.find("shell-")) << sent;
    EXPECT_EQ(std::string::npos, sent.find("P=")) << sent;
    EXPECT_TRUE(WaitConsole(&door, "* Swapola v2.2 *")) << EmulatorText(door.console);
    // The driver is back: the menu takes the caller's keys again.
    ASSERT_NO_FATAL_FAILURE(QuitFromMenu());
    Stop(&door);
  }
}

// The shell has the console for its controlling terminal, in a session of
// its own: Ctrl-C reaches the job it runs, not the shell, and once it ends
// the door has the console back.
TEST_F(ConsoleKeys, F5ShellHasJobControlOnTheConsole) {
  std::vector<std::string> env = FakeTimeEnv("+0 x10");
  env.push_back("SHELL=/bin/sh");
  Start(env);
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  const std::string console = ttyname(door.consoleSlave);
  SendConsole(&door, F5);
  long long deadline = NowMs() + 5000;
  termios t{};
  while (tcgetattr(door.consoleSlave, &t) == 0 && (t.c_lflag & ICANON) == 0 && NowMs() < deadline) {
    Pump(&door, 20);
  }
  ASSERT_NE(0u, t.c_lflag & ICANON) << "the shell never got the console";
  SendConsole(&door, "tty\n");
  EXPECT_TRUE(WaitConsole(&door, console)) << EmulatorText(door.console);
  // Ten times as fast a clock: the sleep would last 100 s.
  SendConsole(&door, "sleep 1000\n");
  Pump(&door, 300);
  SendConsole(&door, "\x03");
  SendConsole(&door, "echo after-$((6*7))\n");
  EXPECT_TRUE(WaitConsole(&door, "after-42", 3000)) << EmulatorText(door.console);
  SendConsole(&door, "exit\n");
  ASSERT_TRUE(WaitCaller(&door, "The Sysop has returned from DOS, thanks for waiting."))
      << EmulatorText(door.caller);
  EXPECT_TRUE(WaitConsole(&door, "* Swapola v2.2 *")) << EmulatorText(door.console);
  ASSERT_EQ(0, tcgetattr(door.consoleSlave, &t));
  EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO)) << "the console is not the door's again";
  SendConsole(&door, AltF1);
  EXPECT_TRUE(WaitConsole(&door, Credits)) << EmulatorText(door.console);
  ASSERT_NO_FATAL_FAILURE(QuitFromMenu());
}

TEST_F(ConsoleKeys, AltF1ShowsCreditsOnTheConsoleOnly) {
  Start(FakeTimeEnv("+0 x10"));
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  size_t mark = door.callerBytes.size();
  SendConsole(&door, AltF1);
  ASSERT_TRUE(WaitConsole(&door, Credits)) << EmulatorText(door.console);
  EXPECT_EQ(1u, Count(EmulatorText(door.console), Credits));
  Pump(&door, 300);
  EXPECT_EQ("", WithoutColors(door.callerBytes.substr(mark)));
  ASSERT_NO_FATAL_FAILURE(QuitFromMenu());
}

TEST_F(ConsoleKeys, StatusRowsKeepEightyColumns) {
  struct Case {
    std::string first, last, baud, nameField, speedField;
  } cases[] = {
      {"JOHN", "SMITH", "2400 BAUD,N,8,1", " John Smith" + Blanks(17), "2400 BAUD "},
      // Exactly the width of each field.
      {"ABCDEFGHIJKL", "MNOPQRSTUVWXYZ", "14400 BAUD,N,8,1", " Abcdefghijkl Mnopqrstuvwxyz",
       "14400 BAUD"},
      // One character over: cut.
      {"BARTHOLOMEW", "VANDERSCHMIDTSON", "115200 BAUD,N,8,1", " Bartholomew Vanderschmidtso",
       "115200 BAU"},
      {std::string(40, 'X'), std::string(40, 'Y'), std::string(60, '9'),
       " X" + std::string(26, 'x'), std::string(10, '9')},
  };
  // The visits run side by side, each in its own directory.
  std::vector<std::unique_ptr<Program>> doors;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string sub = dir.path + "/" + std::to_string(i);
    ASSERT_EQ(0, mkdir(sub.c_str(), 0700));
    Visit v;
    v.callerFirst = cases[i].first;
    v.callerLast = cases[i].last;
    v.baud = cases[i].baud;
    WriteDoorSetup(sub, v);
    doors.push_back(std::make_unique<Program>());
    StartDoor(doors.back().get(), sub, FakeTimeEnv("@2025-03-02 10:00:00"));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.first + " " + c.last + " at " + c.baud);
    Program* d = doors[i].get();
    ASSERT_TRUE(WaitConsole(d, PressEnter)) << EmulatorText(d->console);
    Pump(d, 100);
    EXPECT_EQ(c.nameField + "   * Swapola v2.2 *                      " + c.speedField + " ",
              EmulatorRow(d->console, 24));
    EXPECT_EQ(" Time left: 60  " + std::string(KeysRow), EmulatorRow(d->console, 25));
    ExpectColor(d->console, 24, 1, 14, 1);
    ExpectColor(d->console, 24, 80, 14, 1);
    ExpectColor(d->console, 25, 80, 12, 1);
    Stop(d);
  }
}

// Fails: the line count runs behind the cursor after the menu's positioned
// rows, so one line end from row 23 lands on status row 24 and a line is lost.
TEST_F(ConsoleKeys, ChatLinesNeverReachTheStatusRows) {
  Start(FakeTimeEnv("@2025-03-02 10:00:00"));
  ASSERT_NO_FATAL_FAILURE(ToMenuOnBothScreens());
  const std::string row24 = EmulatorRow(door.console, 24);
  SendConsole(&door, F10);
  ASSERT_TRUE(WaitConsole(&door, Greeting)) << EmulatorText(door.console);
  std::string typed;
  for (int i = 1; i <= 8; ++i) typed += "line" + std::to_string(i) + "\r";
  SendCaller(&door, typed + "end");
  ASSERT_TRUE(WaitConsole(&door, "end")) << EmulatorText(door.console);
  Pump(&door, 200);
  EXPECT_EQ(row24, EmulatorRow(door.console, 24)) << EmulatorText(door.console);
  for (int i = 1; i <= 8; ++i) {
    int r = RowOf(door.console, "line" + std::to_string(i));
    EXPECT_TRUE(r >= 1 && r <= 23) << "line" << i << " on row " << r;
  }
  EXPECT_EQ(23, RowOf(door.console, "end"));
}

}  // namespace
