#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/console_screen.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace {

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm", 1);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, &ws));
    ASSERT_EQ(0, tcgetattr(slave_, &before_));
    ScreenReset(&ConsoleScreen);
  }
  void TearDown() override {
    TerminalClose();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  // Everything the terminal was sent so far.
  std::string Drain() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master_, bytes.data(), bytes.size()));
  }
  // The terminal's reader stops: as much unread output as it holds, NULs
  // written from a description of the test's own, until a pause makes no room.
  void Fill() {
    int fd = open(ttyname(slave_), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const std::string nuls(4096, '\0');
    for (bool took = true; took;) {
      took = false;
      while (write(fd, nuls.data(), nuls.size()) > 0) took = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
  }
  bool SameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
  }
  int master_ = -1, slave_ = -1;
  termios before_{};
};

TEST_F(Terminal, RawWhileOpenAndRestoredAfterClose) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  termios raw{};
  ASSERT_EQ(0, tcgetattr(slave_, &raw));
  EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(0u, raw.c_oflag & OPOST);
  EXPECT_EQ(0u, raw.c_iflag & (ICRNL | IXON));
  TerminalClose();
  termios after{};
  ASSERT_EQ(0, tcgetattr(slave_, &after));
  EXPECT_TRUE(SameMode(before_, after));
  EXPECT_FALSE(TerminalIsOpen());
  EXPECT_EQ(-1, TerminalFd());

  // A pipe is no terminal: tcgetattr fails on it, and the open with it.
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));
  EXPECT_FALSE(TerminalOpen(pipeFds[0], false, &err));
  EXPECT_NE(std::string::npos, err.find("descriptor")) << err;
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST_F(Terminal, ShowSendsOnlyChanges) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  TerminalShow();
  // 80 x 25 is 2000 cells of at least a byte each, plus cursor moves.
  EXPECT_GT(Drain().size(), 2000u);  // the first show draws every cell
  TerminalShow();
  EXPECT_EQ("", Drain());
  ConsoleScreen.cells[0][0] = Cell{201, 0x07};
  TerminalShow();
  std::string update = Drain();
  // Needs a UTF-8 locale in the environment; otherwise the glyph is drawn another way.
  EXPECT_NE(std::string::npos, update.find("╔"));
  EXPECT_LT(update.size(), 40u);
}

TEST_F(Terminal, KeysSequencesAndLoneEscape) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  uint16_t key = 0;
  EXPECT_FALSE(TerminalReadKey(0, &key));
  Type("\x1b[21~\x03q");
  ASSERT_TRUE(TerminalReadKey(1000, &key));
  EXPECT_EQ(KeyF10, key);
  ASSERT_TRUE(TerminalReadKey(1000, &key));
  EXPECT_EQ(3, key);  // Ctrl-C is a key, not a signal
  ASSERT_TRUE(TerminalReadKey(1000, &key));
  EXPECT_EQ('q', key);
  Type("\x1b");
  // 100 ms is less than the escape wait, so the byte stays in the decoder and the next call goes
  // on waiting from when it came.
  EXPECT_FALSE(TerminalReadKey(100, &key));  // still waiting for the rest
  ASSERT_TRUE(TerminalReadKey(2000, &key));
  EXPECT_EQ(KeyEscape, key);
}

TEST_F(Terminal, HangUpIsGone) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  close(master_);
  // Keeps TearDown from closing the descriptor again.
  master_ = -1;
  uint16_t key = 0;
  EXPECT_FALSE(TerminalReadKey(1000, &key));
  EXPECT_TRUE(TerminalGone());
}

TEST_F(Terminal, SignalRestoresModeAndDies) {
  // The child dies of the signal, but the mode belongs to the pseudo-terminal, so the parent can
  // check it below. Codes 3 and 4 tell a failed open from a survived signal.
  EXPECT_EXIT(
      {
        std::string err;
        if (!TerminalOpen(slave_, false, &err)) std::_Exit(3);
        raise(SIGTERM);
        std::_Exit(4);
      },
      testing::KilledBySignal(SIGTERM), "");
  termios after{};
  ASSERT_EQ(0, tcgetattr(slave_, &after));
  EXPECT_TRUE(SameMode(before_, after));
}

TEST_F(Terminal, CloseLeavesTheLastScreenShown) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  ScreenWrite(&ConsoleScreen, "first");
  TerminalShow();
  EXPECT_NE(std::string::npos, Drain().find("first"));
  TerminalSuspend();
  // Discards the leaving bytes, so what is read later comes from the close alone.
  Drain();
  // Written while the terminal was given back: shown whole when it is closed.
  ScreenReset(&ConsoleScreen);
  ScreenWrite(&ConsoleScreen, "last");
  TerminalClose();
  std::string out = Drain();
  EXPECT_NE(std::string::npos, out.find("last")) << out;
  EXPECT_EQ(std::string::npos, out.find("\x1b[?1049")) << "no alternate screen";
  termios after{};
  ASSERT_EQ(0, tcgetattr(slave_, &after));
  EXPECT_TRUE(SameMode(before_, after));
}

TEST_F(Terminal, SuspendGivesTheModeBackAndResumeRedraws) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  TerminalShow();
  Drain();
  TerminalSuspend();
  termios mode{};
  ASSERT_EQ(0, tcgetattr(slave_, &mode));
  EXPECT_TRUE(SameMode(before_, mode));
  TerminalResume();
  ASSERT_EQ(0, tcgetattr(slave_, &mode));
  EXPECT_EQ(0u, mode.c_lflag & ICANON);
  // Resuming shows the screen by itself, whole, though no cell changed.
  EXPECT_GT(Drain().size(), 2000u);
}

// A terminal that never waits holds what it cannot take, sends it once it
// can, and shows what the screen has become meanwhile; one that takes nothing
// for its give-up time is gone, and its end does not wait for it.
TEST_F(Terminal, NeverWaitingHoldsThenGivesUp) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  TerminalNeverWait(300);
  EXPECT_NE(0, fcntl(slave_, F_GETFL) & O_NONBLOCK);
  ASSERT_NO_FATAL_FAILURE(Fill());
  ScreenWrite(&ConsoleScreen, "first");
  TerminalShow();
  EXPECT_TRUE(TerminalHolding());
  ScreenWrite(&ConsoleScreen, " then more");
  TerminalShow();  // waits its turn
  EXPECT_GE(TerminalGiveUpDueMs(), 0);
  std::string out = Drain();  // the reader reads again
  TerminalShow();
  EXPECT_FALSE(TerminalHolding());
  out += Drain();
  EXPECT_NE(std::string::npos, out.find("first"));
  EXPECT_NE(std::string::npos, out.find("more"));  // what the screen has become

  ASSERT_NO_FATAL_FAILURE(Fill());
  ScreenWrite(&ConsoleScreen, " last");
  TerminalShow();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  TerminalShow();
  EXPECT_TRUE(TerminalGone());
  EXPECT_TRUE(TerminalStalled());
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(TerminalClose());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_TRUE(TerminalStalled());
  // Given back as it was found: its mode, and writes that wait.
  termios after{};
  ASSERT_EQ(0, tcgetattr(slave_, &after));
  EXPECT_TRUE(SameMode(before_, after));
  EXPECT_EQ(0, fcntl(slave_, F_GETFL) & O_NONBLOCK);
}

// Its end waits for a terminal that takes nothing about a second, then gives
// it up.
TEST_F(Terminal, NeverWaitingEndWaitsASecondAtMost) {
  std::string err;
  ASSERT_TRUE(TerminalOpen(slave_, false, &err)) << err;
  TerminalNeverWait(60000);
  ASSERT_NO_FATAL_FAILURE(Fill());
  ScreenWrite(&ConsoleScreen, "unread");
  TerminalShow();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(TerminalClose());
  auto took = std::chrono::steady_clock::now() - before;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  EXPECT_EQ(0, fcntl(slave_, F_GETFL) & O_NONBLOCK);
}

}  // namespace
