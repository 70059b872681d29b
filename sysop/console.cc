#include "sysop/console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/records.h"
#include "platform/console_screen.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/terminal.h"

SysopConsoleState SysopConsole;

namespace {

// Longest reply ReadReply takes; it is also kept within the row it starts on.
constexpr int MaxReply = 70;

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
  return RoundToInt16(NumericValue(reply), n);
}

// The screen as it stands reaches a terminal that is still there.
void LeaveTerminal() {
  if (!TerminalIsOpen()) return;
  if (!TerminalGone()) TerminalShow();
  TerminalClose();
}

}  // namespace

void ResetSysopConsole() {
  SysopConsole = SysopConsoleState{};
  ScreenReset(&ConsoleScreen);
}

void SetColor(int fg, int bg) { ScreenSetColor(&ConsoleScreen, fg, bg); }

void ClearScreen() { ScreenClearAll(&ConsoleScreen); }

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
  MoveTo(row, col);
  WriteText(text);
}

void MoveTo(int row, int col) { ScreenGotoXY(&ConsoleScreen, row, col); }

void WriteLine(const std::string& text) {
  WriteText(text);
  ScreenWrite(&ConsoleScreen, "\r\n");
}

std::string NumberBetween(long n) { return NumberText(n) + " "; }

void WriteRuns(std::initializer_list<ColorRun> runs) {
  for (const ColorRun& r : runs) {
    SetColor(r.fg, PcBlack);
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
    if (key == EnterChar) break;
    if (key == BackspaceChar) {  // the key decoder makes DEL Backspace too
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
  MoveTo(row, col);
  ContinuePrompt();
}

void EmptyFileNotice(const std::string& text, int col) {
  SetColor(PcHiYellow, PcBlack);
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

bool RemoveSeenRecord(const char* name, int recordSize, int n, const void* seen,
                      const std::string& changedText, int col) {
  bool changed = false;
  std::string err;
  if (RemoveRecordIfUnchanged(name, recordSize, n, seen, &changed, &err)) return true;
  if (!changed) SysopFail(err);
  ClearScreen();
  EmptyFileNotice(changedText, col);
  return false;
}

void SysopFail(const std::string& why) {
  LogError(why);
  LeaveTerminal();
  std::fflush(stdout);
  std::fprintf(stderr, "swsysop: %s\n", why.c_str());
  SysopEnd(ExitFailure);
}

void SysopEnd(ExitStatus status) {
  LeaveTerminal();
  std::fflush(stdout);
  std::exit(status);
}
