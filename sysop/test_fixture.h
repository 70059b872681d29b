#pragma once
// The fixture of swsysop's unit tests that wait for keys: a pseudo-terminal
// taken as the program's terminal, the keys typed on its other side, the
// screen blank, in a temporary directory.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/box_chars.h"
#include "platform/console_screen.h"
#include "platform/fake/temp_dir_test.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sysop/console.h"

class SysopTerminalTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setenv("TERM", "xterm", 1);
    winsize ws{};
    ws.ws_row = ScreenRows;
    ws.ws_col = ScreenCols;
    ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, &ws));
    ResetSysopConsole();
    std::string err;
    ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  }
  void TearDown() override {
    Drain();
    TerminalClose();
    close(master_);
    close(slave_);
    TempDirTest::TearDown();
  }
  /// Types `keys` for the waits to come.
  void Type(const std::string& keys) {
    Drain();
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size()));
  }
  /// Row `row` (1-based) of the screen as CP437 text, without the blanks after it.
  std::string Row(int row) {
    std::string text = ScreenRowText(ConsoleScreen, row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  /// Expects rows `first` to `last` of a box: `width` wide, a side at either end.
  void ExpectBoxSides(int first, int last, size_t width) {
    for (int row = first; row <= last; ++row) {
      SCOPED_TRACE(row);
      ASSERT_EQ(width, Row(row).size());
      EXPECT_EQ(BoxVertical, Row(row).front());
      EXPECT_EQ(BoxVertical, Row(row).back());
    }
  }

 private:
  // What the terminal was sent is not read here; it must not fill up.
  void Drain() {
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && read(master_, buf, sizeof buf) > 0) {
    }
  }
  int master_ = -1, slave_ = -1;
};
