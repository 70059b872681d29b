#include "sysop/frame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/records.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sysop/ads.h"
#include "sysop/messages.h"
#include "sysop/purge.h"

int MenuRow = 5;
bool PlainOutput = false;

namespace {

// Longest reply ReadReply takes; it is also kept within the row it starts on.
constexpr int MaxReply = 70;

constexpr int KeyEnterCode = 13;
constexpr int KeyEscapeCode = 27;
constexpr int KeyBackspaceCode = 8;
constexpr int KeyDeleteCode = 127;  // what many terminals send for Backspace
constexpr int KeyUpCode = 18432;
constexpr int KeyDownCode = 20480;

struct MenuEntry {
  const char* label;
  const char* name;
};

// Rows 5 to 9, in order.
constexpr MenuEntry MenuEntries[] = {
    {"[ A ] Listing of Ads", "Listing of Ads"}, {"[ B ] Erase an Ad", "Erase an Ad"},
    {"[ C ] Read Messages", "Read Messages"},   {"[ D ] Delete a Message", "Delete a message"},
    {"[ E ] Erase old Ads", "Erase old Ads"},
};

const MenuEntry& EntryOfRow(int row) { return MenuEntries[std::clamp(row, 5, 9) - 5]; }

// The bytes ScreenWrite acts on instead of showing.
bool IsScreenControl(unsigned char c) { return c == 7 || c == 8 || c == 10 || c == 13; }

// Writes a blank where the control byte goes, then puts the byte's glyph into
// the cell the blank landed in: left of the cursor, or under it when the row
// is full and the wrap still pending.
void WriteGlyph(unsigned char c) {
  Screen& s = ConsoleScreen;
  ScreenWrite(&s, " ");
  int col = s.wrapPending ? s.cursorCol : s.cursorCol - 1;
  if (col >= 0 && col < ScreenCols) s.cells[s.cursorRow][col].ch = c;
}

// A prompt that filled its row leaves the wrap pending: the reply goes to the
// start of the next row.
void StartReply() {
  if (ConsoleScreen.wrapPending) ScreenWrite(&ConsoleScreen, "\r\n");
}

void DrawMenuLabel(int row, bool lit) {
  if (lit) {
    SetColor(1, 7);
  } else {
    SetColor(11, 1);
  }
  WriteAt(row, 27, EntryOfRow(row).label);
}

void DrawMenu() {
  ClearScreen();
  SetColor(10, 1);
  const std::string across(42, '\xCD');
  WriteAt(1, 17, "\xC9" + across + "\xBB");
  for (int row = 2; row <= 10; ++row) WriteAt(row, 17, "\xBA" + std::string(42, ' ') + "\xBA");
  WriteAt(11, 17, "\xC8" + across + "\xBC");
  SetColor(14, 1);
  WriteAt(3, 21, "Make your selection, or [ESC] to quit");
  for (int row = 5; row <= 9; ++row) DrawMenuLabel(row, false);
  DrawMenuLabel(MenuRow, true);
}

void MoveBar(int row) {
  DrawMenuLabel(MenuRow, false);
  MenuRow = row;
  DrawMenuLabel(MenuRow, true);
}

void RunEntry(int row) {
  SetColor(14, 0);
  WriteAt(14, 1, "You have selected: ");
  SetColor(9, 0);
  WriteLine(EntryOfRow(row).name);
  if (TerminalIsOpen()) TerminalShow();
  ClockPause(1);
  switch (row) {
    case 5:
      ListAds();
      break;
    case 6:
      EraseAd();
      break;
    case 7:
      ReadMessages();
      break;
    case 8:
      DeleteMessage();
      break;
    default:
      PurgeMenu();
      break;
  }
}

[[noreturn]] void EndFromMenu() {
  SetColor(15, 0);
  ClearScreen();
  std::string err;
  // A missing or undeletable scratch file is no reason to complain.
  DosDelete(DataFilePath(ScratchFileName), &err);
  SysopEnd(0);
}

// Rounded halves to even; false outside the 16-bit signed range (NaN too).
bool WholeInt16(double v, int* n) {
  if (!(v >= -32768.5 && v <= 32767.5)) return false;
  long rounded = RoundHalfEven(v);
  if (rounded < -32768 || rounded > 32767) return false;
  *n = static_cast<int>(rounded);
  return true;
}

// A reply is a number when, after blanks, it starts with one; reading stops at
// the first character that cannot continue it, as for every typed number.
bool ReplyNumber(const std::string& reply, int* n) {
  size_t i = reply.find_first_not_of(' ');
  if (i == std::string::npos) {
    *n = 0;
    return true;
  }
  if (reply[i] == '+' || reply[i] == '-') ++i;
  if (i < reply.size() && reply[i] == '.') ++i;
  if (i >= reply.size() || reply[i] < '0' || reply[i] > '9') return false;
  return WholeInt16(ReadNumber(reply), n);
}

std::string TrimLeadingBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

// The screen as it stands reaches a terminal that is still there.
void LeaveTerminal() {
  if (!TerminalIsOpen()) return;
  if (!TerminalGone()) TerminalShow();
  TerminalClose();
}

}  // namespace

void ResetFrame() {
  MenuRow = 5;
  PlainOutput = false;
}

SysopCommand ParseCommandLine(const std::string& line) {
  SysopCommand c;
  std::string text = TrimLeadingBlanks(line);
  if (text.size() < 2) return c;
  char slash = text[0];
  char letter = text[1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (slash != '/' && slash != '-') return c;
  if (letter == 'P') {
    c.mode = SysopMode::PurgeByDate;
    c.dateText = text.size() <= 10 ? text : text.substr(text.size() - 10);
  } else if (letter == 'D') {
    c.mode = SysopMode::PurgeByDays;
    c.days = ReadNumber(text.substr(2));
  }
  return c;
}

void SysopMain(const std::string& commandLine) {
  ScreenReset(&ConsoleScreen);
  SysopCommand command = ParseCommandLine(commandLine);
  int days = 0;
  if (command.mode == SysopMode::PurgeByDays) {
    if (!WholeInt16(command.days, &days))
      SysopFail("the number of days must lie between -32768 and 32767");
  }

  std::string err;
  if (command.mode == SysopMode::Menu) {
    if (!isatty(STDOUT_FILENO) || !TerminalOpen(STDOUT_FILENO, false, &err))
      SysopFail("the menu needs a terminal; for an unattended purge give /P date or /D days");
  } else {
    // Cron, a pipe or a log file get plain lines; a terminal gets the screen.
    PlainOutput = !isatty(STDOUT_FILENO) || !TerminalOpen(STDOUT_FILENO, false, &err);
  }

  SetColor(7, 0);
  ClearScreen();
  SetColor(14, 1);
  if (command.mode == SysopMode::PurgeByDate) {
    PurgeByDate(command.dateText, true);
    SysopEnd(0);
  }
  if (command.mode == SysopMode::PurgeByDays) {
    PurgeByDays(days, true);
    SysopEnd(0);
  }

  WriteAt(11, 22, "Swapola v2.2 - SysOp Editor Program");
  WriteAt(12, 21, "Upkeep of the ads and messages of the Swapola door");
  SetColor(11, 0);
  ContinuePrompt(23, 1);
  MenuRow = 5;
  SysopMenu();
}

void SetColor(int fg, int bg) { ScreenSetColor(&ConsoleScreen, fg, bg); }

void ClearScreen() {
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
}

void WriteText(const std::string& text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsScreenControl(c)) continue;
    if (i > start) ScreenWrite(&ConsoleScreen, text.substr(start, i - start));
    WriteGlyph(c);
    start = i + 1;
  }
  if (start < text.size()) ScreenWrite(&ConsoleScreen, text.substr(start));
}

void WriteAt(int row, int col, const std::string& text) {
  ScreenGotoXY(&ConsoleScreen, row, col);
  WriteText(text);
}

void WriteLine(const std::string& text) {
  WriteText(text);
  ScreenWrite(&ConsoleScreen, "\r\n");
}

std::string NumberBetween(long n) { return NumberText(n) + " "; }

void WriteRuns(std::initializer_list<ColorRun> runs) {
  for (const ColorRun& r : runs) {
    SetColor(r.fg, 0);
    WriteText(r.text);
  }
  ScreenWrite(&ConsoleScreen, "\r\n");
}

int WaitKey() {
  TerminalShow();
  for (;;) {
    uint16_t key = 0;
    if (TerminalReadKey(1000, &key)) return (key & 0xFF) != 0 ? (key & 0xFF) : key;
    // Nobody is left to answer; no data file is half written at a key wait.
    if (TerminalGone()) SysopFail("the terminal has gone");
  }
}

std::string ReadReply() {
  Screen& s = ConsoleScreen;
  StartReply();
  const int row = s.cursorRow, col = s.cursorCol;
  const int room = std::max(1, std::min(MaxReply, ScreenCols - 1 - col));
  // An earlier reply at the same place must not show through a shorter one.
  ScreenClearToEol(&s);
  std::string reply;
  for (;;) {
    int key = WaitKey();
    if (key == KeyEnterCode) break;
    if (key == KeyBackspaceCode || key == KeyDeleteCode) {
      if (reply.empty()) continue;
      reply.pop_back();
      int at = col + static_cast<int>(reply.size());
      ScreenGotoXY(&s, row + 1, at + 1);
      ScreenWrite(&s, " ");
      ScreenGotoXY(&s, row + 1, at + 1);
      continue;
    }
    if (key < 32 || key > 255 || static_cast<int>(reply.size()) >= room) continue;
    reply += static_cast<char>(key);
    WriteText(std::string(1, static_cast<char>(key)));
  }
  ScreenWrite(&s, "\r\n");
  return reply;
}

int ReadNumber() {
  for (;;) {
    StartReply();
    const int row = ConsoleScreen.cursorRow, col = ConsoleScreen.cursorCol;
    int n = 0;
    if (ReplyNumber(ReadReply(), &n)) return n;
    // Ask again in the same place; the line end may have scrolled the screen.
    int again = ConsoleScreen.cursorRow == row ? row - 1 : row;
    ScreenGotoXY(&ConsoleScreen, std::max(again, 0) + 1, col + 1);
  }
}

void ContinuePrompt() {
  WriteText("Press Enter to continue;");
  ReadReply();
}

void ContinuePrompt(int row, int col) {
  ScreenGotoXY(&ConsoleScreen, row, col);
  ContinuePrompt();
}

void EmptyFileNotice(const std::string& text, int col) {
  SetColor(14, 0);
  WriteAt(11, col, text);
  ContinuePrompt(20, 1);
}

int OpenForMenu(DataFile* f, const char* name, int recordSize, const std::string& emptyText,
                int col) {
  std::string err;
  if (!DataFileOpenRead(f, name, recordSize, &err)) SysopFail(err);
  int count = DataFileCount(*f);
  if (count >= 1) return count;
  EmptyFileNotice(emptyText, col);
  DataFileClose(f);
  return 0;
}

void SysopMenu() {
  for (;;) {
    DrawMenu();
    for (;;) {
      int key = WaitKey();
      if (key == KeyEscapeCode) EndFromMenu();
      if (key == KeyEnterCode) break;
      // Lower case only: "A" to "E" are not menu keys.
      if (key >= 'a' && key <= 'e') MoveBar(key - 92);
      if (key == KeyUpCode) MoveBar(MenuRow == 5 ? 9 : MenuRow - 1);
      if (key == KeyDownCode) MoveBar(MenuRow == 9 ? 5 : MenuRow + 1);
    }
    RunEntry(MenuRow);
  }
}

void SysopFail(const std::string& why) {
  LogError(why);
  LeaveTerminal();
  std::fflush(stdout);
  std::fprintf(stderr, "swsysop: %s\n", why.c_str());
  SysopEnd(1);
}

void SysopEnd(int status) {
  LeaveTerminal();
  std::fflush(stdout);
  std::exit(status);
}
