// swsysop's reply reader under whatever the SysOp's terminal sends, on a real
// terminal (a pseudo-terminal the target types into). Properties: each reply
// is the keys typed up to Enter, Backspace (BS or DEL) taking back the last
// character, other control keys and extended keys leaving no trace, and no
// more characters than the room left in the row (70 at most); the row shows
// what was before the reply's column untouched, then the reply, then blanks,
// however long an earlier reply in the same place was; and the cursor ends at
// the start of the next row.
//
// Input: a byte choosing the reply's column, then the terminal's bytes, to
// which Enter is added.

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/console_screen.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sysop/console.h"

namespace {

constexpr size_t MostBytes = 1024;  // well within what a terminal's input buffer holds
constexpr int Row = 12;             // 0-based; the reply's line end does not scroll

// The terminal's other end: the target types into it.
int Master = -1;

// The program's terminal, open from the first input on, and its keys' table.
const KeyTable& OpenTerminal() {
  static KeyTable table;
  if (Master >= 0) return table;
  setenv("TERM", "xterm", 1);
  FuzzCheck(TerminalKeyTable("xterm", &table), "no terminfo entry for xterm");
  Master = posix_openpt(O_RDWR | O_NOCTTY);
  FuzzCheck(Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0, "no terminal");
  int slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
  std::string err;
  FuzzCheck(slave >= 0 && TerminalOpen(slave, true, &err), "the terminal did not open");
  // What the program shows is read and thrown away, so that it never waits.
  std::thread([] {
    char buf[4096];
    while (read(Master, buf, sizeof buf) > 0 || errno == EINTR) {
    }
  }).detach();
  return table;
}

void Type(const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(Master, bytes.data() + done, bytes.size() - done);
    FuzzCheck(n > 0 || errno == EINTR, "cannot type on the terminal");
    if (n > 0) done += static_cast<size_t>(n);
  }
}

// The replies the keys make, by the reader's rules.
std::vector<std::string> Replies(const KeyTable& table, const std::string& bytes, size_t room) {
  KeyDecoder d;
  std::vector<uint16_t> keys;
  KeyFeed(&d, table, bytes, &keys);
  std::vector<std::string> replies(1);
  for (size_t i = 0; i < keys.size(); ++i) {
    int key = (keys[i] & 0xFF) != 0 ? (keys[i] & 0xFF) : keys[i];
    std::string& reply = replies.back();
    if (key == EnterChar) {
      if (i + 1 < keys.size()) replies.emplace_back();
    } else if (key == 8 || key == 127) {
      if (!reply.empty()) reply.pop_back();
    } else if (key >= 32 && key <= 255 && reply.size() < room) {
      reply.push_back(static_cast<char>(key));
    }
  }
  return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KeyTable& table = OpenTerminal();
  FuzzInput in{data, size};
  int col = static_cast<int>(FuzzByte(&in) % ScreenCols);
  // Two: the Linux console's ESC [ [ takes any byte after it as its last.
  std::string bytes = FuzzBytes(&in, MostBytes) + "\r\r";
  size_t room = static_cast<size_t>(std::max(1, std::min(70, ScreenCols - 1 - col)));
  std::vector<std::string> expected = Replies(table, bytes, room);
  Type(bytes);

  Screen& s = ConsoleScreen;
  for (const std::string& want : expected) {
    ScreenGotoXY(&s, Row + 1, 1);
    ScreenWrite(&s, std::string(ScreenCols - 1, 'X'));
    ScreenGotoXY(&s, Row + 1, col + 1);
    std::string reply = ReadReply();
    FuzzCheck(reply == want, "a reply is not the keys typed, edited");
    for (int c = 0; c < ScreenCols - 1; ++c) {
      int at = c - col;
      char shown = c < col                               ? 'X'
                   : at < static_cast<int>(reply.size()) ? reply[static_cast<size_t>(at)]
                                                         : ' ';
      FuzzCheck(s.cells[Row][c].ch == static_cast<unsigned char>(shown),
                "the reply's row does not show the reply");
    }
    FuzzCheck(s.cursorRow == Row + 1 && s.cursorCol == 0, "the cursor is not on the next row");
  }
  return 0;
}
