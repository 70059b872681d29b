#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/console_screen.h"
#include "platform/keys.h"
#include "platform/monotonic.h"
#include "platform/render.h"
#include "platform/screen.h"
#include "platform/signals.h"

// After our own headers: term.h defines many short macros.
#include <curses.h>
#include <term.h>

namespace {

// How long a terminal asked to grow may take to do it.
constexpr int ResizeWaitMs = 300;
// How long the end of a terminal that never waits (the last screen, its own
// mode given back) may wait for it to take its bytes.
constexpr int LeaveWaitMs = 1000;

struct TermState {
  bool open = false;
  int fd = -1;
  bool ownFd = false;
  bool gone = false;
  bool suspended = false;
  termios saved{};
  termios raw{};
  RenderStrings strings;
  Screen shown;
  bool fullRedraw = true;
  // Attributes off. No alternate screen: like the PC's own screen, the terminal
  // keeps what the program showed last once it is given back.
  std::string leaveBytes;
  // Sent before every full redraw: the terminal's line drawing made ready
  // (enacs), where the screen uses it; a shell may have undone it.
  std::string enterBytes;
  KeyTable table;
  KeyDecoder decoder;
  std::deque<uint16_t> keys;
  int64_t pendingSinceMs = 0;  // when the bytes held by the decoder last grew
  int pendingIdleMs = 0;       // time polled in vain since then
  bool fullSizeAsked = false;  // a notice is shown while the terminal is small
  // TerminalNeverWait: output is held while the terminal takes none, and a
  // terminal that takes nothing for giveUpMs is given up. 0: writes wait.
  int giveUpMs = 0;
  int flagsBefore = -1;     // the descriptor's flags before it was made non-blocking
  std::string held;         // bytes the terminal has not taken yet
  int64_t heldSinceMs = 0;  // when it last took any, or bytes were first held
  bool stalled = false;     // given up: it took nothing for giveUpMs (kept past the close)
};

TermState T;

// What the signal handlers need, set up before they can run.
constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
struct sigaction OldActions[4];
bool Installed[4];
struct sigaction OldWinch;
char SignalLeave[512];
size_t SignalLeaveLen = 0;
int SignalFd = -1;
int SignalFlags = -1;
termios SignalSaved;
volatile sig_atomic_t SignalArmed = 0;
volatile sig_atomic_t Resized = 0;
bool AtExitHooked = false;

// Terminfo strings may carry padding ("$<5>"), which only matters for real
// delays on slow terminals; it is left out.
std::string StripPadding(const char* s) {
  std::string out;
  for (size_t i = 0; s[i] != '\0'; ++i) {
    if (s[i] == '$' && s[i + 1] == '<') {
      const char* end = std::strchr(s + i, '>');
      if (end != nullptr) {
        i = static_cast<size_t>(end - s);
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::string Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return StripPadding(s);
}

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), a, b);
  return s == nullptr ? "" : std::string(s);
}

// Loads the terminfo entry of `name`; true when it can address the cursor.
bool LoadEntry(const char* name, int fd) {
  int result = 0;
  TERMINAL* before = cur_term;
  if (setupterm(name, fd, &result) != OK) return false;
  if (before != nullptr && before != cur_term) del_curterm(before);
  return !Cap("cup").empty();
}

// The characters the terminal can show follow the locale: UTF-8 in a UTF-8
// locale, otherwise ASCII and the terminal's own line drawing.
bool LocaleIsUtf8() {
  const char* before = setlocale(LC_CTYPE, nullptr);
  std::string saved = before != nullptr ? before : "C";
  bool utf8 = false;
  if (setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// The terminal's rows and columns; the screen's when it does not say.
void MeasureSize(RenderStrings* rs) {
  winsize ws{};
  if (ioctl(T.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    rs->rows = ScreenRows;
    rs->cols = ScreenCols;
    return;
  }
  rs->rows = std::min<int>(ws.ws_row, ScreenRows);
  rs->cols = std::min<int>(ws.ws_col, ScreenCols);
}

bool TooSmall(const RenderStrings& rs) { return rs.rows < ScreenRows || rs.cols < ScreenCols; }

void SetSizeNotice() {
  RenderStrings& rs = T.strings;
  rs.notice.clear();
  if (!T.fullSizeAsked || !TooSmall(rs)) return;
  rs.notice = "This terminal is " + std::to_string(rs.cols) + " x " + std::to_string(rs.rows) +
              ": make it 80 x 25 or larger to see the whole screen.";
}

// The keys of the terminfo entry loaded, before the built-in forms.
void AddTerminfoKeys(KeyTable* table) {
  static const std::pair<const char*, uint16_t> keyCaps[] = {
      {"kf1", KeyF1},       {"kf2", KeyF2},     {"kf3", KeyF3},       {"kf4", KeyF4},
      {"kf5", KeyF5},       {"kf6", KeyF6},     {"kf7", KeyF7},       {"kf8", KeyF8},
      {"kf9", KeyF9},       {"kf10", KeyF10},   {"kf11", KeyF11},     {"kf12", KeyF12},
      {"kf49", KeyAltF1},   {"kcuu1", KeyUp},   {"kcud1", KeyDown},   {"kcub1", KeyLeft},
      {"kcuf1", KeyRight},  {"khome", KeyHome}, {"kend", KeyEnd},     {"kich1", KeyInsert},
      {"kdch1", KeyDelete}, {"kpp", KeyPageUp}, {"knp", KeyPageDown},
  };
  for (const auto& [name, key] : keyCaps) {
    std::string seq = Cap(name);
    // Only escape sequences: a single control byte is decoded as itself.
    if (seq.size() >= 2 && seq[0] == EscapeChar) table->sequences.emplace_back(seq, key);
  }
}

void TakeStringsFromTerminfo(RenderStrings* rs, KeyTable* table) {
  rs->reset = Cap("sgr0");
  rs->bold = Cap("bold");
  rs->blink = Cap("blink");
  rs->reverse = Cap("rev");
  rs->clear = Cap("clear");
  if (rs->clear.empty()) rs->clear = Param(Cap("cup"), 0, 0) + Cap("ed");
  int colors = tigetnum("colors");
  std::string setaf = Cap("setaf"), setab = Cap("setab");
  rs->boldBright = colors < 16;
  for (int i = 0; i < 16; ++i) {
    rs->fg[i] = colors >= 8 ? Param(setaf, RenderTerminalColor(i, colors)) : "";
  }
  for (int i = 0; i < 8; ++i) {
    rs->bg[i] = colors >= 8 ? Param(setab, RenderTerminalColor(i, colors)) : "";
  }
  std::string cup = Cap("cup");
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) rs->move[r][c] = Param(cup, r, c);
  }
  if (LocaleIsUtf8()) {
    RenderGlyphsUtf8(rs);
  } else {
    RenderGlyphsAscii(rs, Cap("smacs"), Cap("rmacs"), Cap("acsc"));
  }
  AddTerminfoKeys(table);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

// A terminal that has taken nothing for its give-up time counts as gone: its
// kernel queue is dropped too, so that closing it waits for nothing.
void GiveUp() {
  T.stalled = true;
  T.gone = true;
  T.held.clear();
  tcflush(T.fd, TCOFLUSH);
}

// What is held, as far as the terminal takes it now.
void PushHeld() {
  while (!T.held.empty() && !T.gone) {
    ssize_t n = write(T.fd, T.held.data(), T.held.size());
    if (n > 0) {
      T.held.erase(0, static_cast<size_t>(n));
      T.heldSinceMs = MonotonicMs();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      T.gone = true;  // EIO after a hang-up
      T.held.clear();
    }
  }
  if (!T.held.empty() && MonotonicMs() - T.heldSinceMs >= T.giveUpMs) GiveUp();
}

// Bytes for the terminal: held where it never waits, else written whole.
void Send(const std::string& bytes) {
  if (T.gone || bytes.empty()) return;
  if (T.giveUpMs == 0) {
    if (!WriteAll(T.fd, bytes)) T.gone = true;
    return;
  }
  if (T.held.empty()) T.heldSinceMs = MonotonicMs();
  T.held += bytes;
  PushHeld();
}

// The last bytes before the terminal is given back: one that never waits is
// waited for up to LeaveWaitMs, and given up when it has not taken them.
void SendAndDrain(const std::string& bytes) {
  Send(bytes);
  int64_t deadline = MonotonicMs() + LeaveWaitMs;
  while (!T.held.empty() && !T.gone) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) {
      GiveUp();
      break;
    }
    pollfd p{T.fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
    PushHeld();
  }
}

void BlockAgain() {
  if (T.flagsBefore >= 0) fcntl(T.fd, F_SETFL, T.flagsBefore);
}

void NeverBlock() {
  if (T.flagsBefore >= 0) fcntl(T.fd, F_SETFL, T.flagsBefore | O_NONBLOCK);
}

void OnSignal(int sig) {
  TerminalRestoreFromSignal();
  // SA_RESETHAND put the default action back: the signal, delivered again when
  // this handler returns, ends the program as it would have.
  raise(sig);
}

void OnResize(int) { Resized = 1; }

// cppcheck-suppress constParameter ; a handler is a function, not data
bool OurHandlerIsIn(int sig, void (*handler)(int)) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == handler;
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(HandledSignals); ++i) {
    Installed[i] = SignalCatchOnce(HandledSignals[i], OnSignal, &OldActions[i]);
  }
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &OldWinch);
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(HandledSignals); ++i) {
    // Another unit may have put its own handler in since (the driver's SIGHUP).
    if (Installed[i] && OurHandlerIsIn(HandledSignals[i], OnSignal)) {
      sigaction(HandledSignals[i], &OldActions[i], nullptr);
    }
    Installed[i] = false;
  }
  if (OurHandlerIsIn(SIGWINCH, OnResize)) sigaction(SIGWINCH, &OldWinch, nullptr);
}

void ArmSignalRestore() {
  SignalArmed = 0;
  SignalFd = T.fd;
  SignalFlags = T.flagsBefore;
  SignalSaved = T.saved;
  SignalLeaveLen = std::min(T.leaveBytes.size(), sizeof SignalLeave);
  std::memcpy(SignalLeave, T.leaveBytes.data(), SignalLeaveLen);
  SignalArmed = 1;
}

void AtExitRestore() { TerminalClose(); }

void Queue(const std::vector<uint16_t>& keys) {
  T.keys.insert(T.keys.end(), keys.begin(), keys.end());
}

bool EscapeWaitOver(int64_t now) {
  return now - T.pendingSinceMs >= KeyEscapeWaitMs || T.pendingIdleMs >= KeyEscapeWaitMs;
}

}  // namespace

bool TerminalOpen(int fd, bool ownFd, std::string* err) {
  if (T.open) TerminalClose();
  termios saved{};
  if (fd < 0 || tcgetattr(fd, &saved) != 0) {
    *err = "terminal on descriptor " + std::to_string(fd) + ": " + std::strerror(errno);
    return false;
  }
  T = TermState{};
  T.fd = fd;
  T.ownFd = ownFd;
  T.saved = saved;

  const char* term = std::getenv("TERM");
  bool loaded = false;
  for (const char* name : {term, "ansi", "vt100"}) {
    if (name != nullptr && *name != '\0' && LoadEntry(name, fd)) {
      loaded = true;
      break;
    }
  }
  if (loaded) {
    TakeStringsFromTerminfo(&T.strings, &T.table);
  } else {
    RenderStringsDefault(&T.strings);  // no entry at all: plain ECMA-48
    if (!LocaleIsUtf8()) RenderGlyphsAscii(&T.strings, "", "", "");
  }
  MeasureSize(&T.strings);
  KeyTableAddDefaults(&T.table);
  T.leaveBytes = T.strings.reset;
  if (loaded && !LocaleIsUtf8() && !Cap("smacs").empty()) {
    T.enterBytes = Cap("enacs");
    // Back to the normal characters, also when a signal came in the middle
    // of a line-drawing run.
    T.leaveBytes += Cap("rmacs");
  }

  // Raw: every byte a key (Ctrl-C included), nothing echoed, output as sent.
  T.raw = saved;
  T.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  T.raw.c_oflag &= ~OPOST;
  T.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  T.raw.c_cflag &= ~(CSIZE | PARENB);
  T.raw.c_cflag |= CS8;
  T.raw.c_cc[VMIN] = 1;
  T.raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &T.raw) != 0) {
    *err = "terminal on descriptor " + std::to_string(fd) + ": " + std::strerror(errno);
    T = TermState{};
    return false;
  }
  T.open = true;
  ScreenReset(&T.shown);
  InstallHandlers();
  ArmSignalRestore();
  if (!AtExitHooked) {
    std::atexit(AtExitRestore);
    AtExitHooked = true;
  }
  return true;
}

bool TerminalKeyTable(const char* name, KeyTable* table) {
  // The entry of an open terminal stays the current one.
  TERMINAL* before = cur_term;
  int result = 0;
  if (setupterm(name, STDERR_FILENO, &result) != OK) {
    set_curterm(before);
    return false;
  }
  AddTerminfoKeys(table);
  KeyTableAddDefaults(table);
  TERMINAL* loaded = set_curterm(before);
  if (loaded != before) del_curterm(loaded);
  return true;
}

bool TerminalIsOpen() { return T.open; }

void TerminalShow() {
  if (!T.open || T.suspended || T.gone) return;
  // The next picture waits until the terminal has taken the last one.
  if (T.giveUpMs > 0) {
    PushHeld();
    if (!T.held.empty() || T.gone) return;
  }
  if (Resized) {
    Resized = 0;
    MeasureSize(&T.strings);
    SetSizeNotice();
    T.fullRedraw = true;
  }
  std::string out = RenderUpdate(T.shown, ConsoleScreen, T.fullRedraw, T.strings);
  if (T.fullRedraw) out.insert(0, T.enterBytes);
  T.fullRedraw = false;
  T.shown = ConsoleScreen;
  Send(out);
}

bool TerminalReadKey(int timeoutMs, uint16_t* key) {
  if (!T.open || T.suspended) return false;
  int64_t deadline = MonotonicMs() + std::max(0, timeoutMs);
  for (;;) {
    if (!T.keys.empty()) {
      *key = T.keys.front();
      T.keys.pop_front();
      return true;
    }
    if (T.gone) return false;
    int64_t now = MonotonicMs();
    bool pending = KeyPending(T.decoder);
    if (pending && EscapeWaitOver(now)) {
      std::vector<uint16_t> keys;
      KeyFlush(&T.decoder, &keys);
      Queue(keys);
      continue;
    }
    int64_t left = deadline - now;
    int wait = static_cast<int>(std::clamp<int64_t>(left, 0, 60000));
    if (pending) {
      int64_t waited = std::max<int64_t>(now - T.pendingSinceMs, T.pendingIdleMs);
      wait = std::min(wait, static_cast<int>(std::max<int64_t>(0, KeyEscapeWaitMs - waited)));
    }
    pollfd p{T.fd, POLLIN, 0};
    int ready = poll(&p, 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      T.gone = true;
      return false;
    }
    if (ready == 0) {
      if (pending) T.pendingIdleMs += wait;
      if (left <= 0 && !(pending && EscapeWaitOver(MonotonicMs()))) return false;
      continue;
    }
    if ((p.revents & POLLIN) != 0) {
      char buf[256];
      ssize_t n = read(T.fd, buf, sizeof buf);
      if (n > 0) {
        std::vector<uint16_t> keys;
        KeyFeed(&T.decoder, T.table, std::string(buf, static_cast<size_t>(n)), &keys);
        Queue(keys);
        T.pendingSinceMs = MonotonicMs();
        T.pendingIdleMs = 0;
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      T.gone = true;  // end of input, or EIO after a hang-up
      return false;
    }
    T.gone = true;  // POLLHUP, POLLERR or POLLNVAL with nothing to read
    return false;
  }
}

int TerminalKeyDueMs() {
  if (!T.open || !KeyPending(T.decoder)) return -1;
  int64_t waited = std::max<int64_t>(MonotonicMs() - T.pendingSinceMs, T.pendingIdleMs);
  return static_cast<int>(std::max<int64_t>(0, KeyEscapeWaitMs - waited));
}

bool TerminalGone() { return T.open && T.gone; }

void TerminalSuspend() {
  if (!T.open || T.suspended) return;
  SignalArmed = 0;
  SendAndDrain(T.leaveBytes);
  tcsetattr(T.fd, TCSANOW, &T.saved);
  BlockAgain();  // a shell reads it as it found it
  T.suspended = true;
}

void TerminalResume() {
  if (!T.open || !T.suspended) return;
  tcsetattr(T.fd, TCSANOW, &T.raw);
  if (T.giveUpMs > 0) NeverBlock();
  T.suspended = false;
  T.decoder = KeyDecoder{};
  T.keys.clear();
  T.fullRedraw = true;
  ArmSignalRestore();
  TerminalShow();
}

bool TerminalClose() {
  if (!T.open) return !T.stalled;
  SignalArmed = 0;
  // The last state of the screen stays on the terminal, also what was written
  // while it was given back (after the driver's release); a shell may have
  // drawn over it since, so then it is drawn whole. A notice of the
  // terminal's size is not left behind on its last row.
  if (!T.gone) {
    bool full = T.fullRedraw || T.suspended || Resized || !T.strings.notice.empty();
    T.strings.notice.clear();
    std::string out = RenderUpdate(T.shown, ConsoleScreen, full, T.strings);
    if (full) out.insert(0, T.enterBytes);
    SendAndDrain(out + T.leaveBytes);
  }
  if (!T.suspended) tcsetattr(T.fd, TCSANOW, &T.saved);
  BlockAgain();
  RemoveHandlers();
  if (T.ownFd) close(T.fd);
  bool stalled = T.stalled;
  T = TermState{};
  T.stalled = stalled;
  return !stalled;
}

void TerminalAskForFullSize() {
  if (!T.open || T.gone) return;
  MeasureSize(&T.strings);
  if (TooSmall(T.strings)) {
    // ESC[8;25;80t: xterm and most of its kind resize their text area.
    Resized = 0;
    Send("\x1b[8;25;80t");
    int64_t deadline = MonotonicMs() + ResizeWaitMs;
    while (!Resized && MonotonicMs() < deadline) {
      timespec pause{0, 10 * 1000000L};
      nanosleep(&pause, nullptr);
    }
    Resized = 0;
    MeasureSize(&T.strings);
  }
  T.fullSizeAsked = true;
  SetSizeNotice();
  T.fullRedraw = true;
}

int TerminalFd() { return T.open ? T.fd : -1; }

void TerminalNeverWait(int giveUpMs) {
  if (!T.open || giveUpMs <= 0) return;
  T.giveUpMs = giveUpMs;
  T.flagsBefore = fcntl(T.fd, F_GETFL);
  NeverBlock();
  ArmSignalRestore();
}

bool TerminalHolding() { return T.open && !T.held.empty(); }

int TerminalGiveUpDueMs() {
  if (!T.open || T.held.empty()) return -1;
  return static_cast<int>(std::max<int64_t>(0, T.giveUpMs - (MonotonicMs() - T.heldSinceMs)));
}

bool TerminalStalled() { return T.stalled; }

void TerminalRestoreFromSignal() {
  if (!SignalArmed) return;
  SignalArmed = 0;
  int savedErrno = errno;
  size_t done = 0;
  while (done < SignalLeaveLen) {
    ssize_t n = write(SignalFd, SignalLeave + done, SignalLeaveLen - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  tcsetattr(SignalFd, TCSANOW, &SignalSaved);
  if (SignalFlags >= 0) fcntl(SignalFd, F_SETFL, SignalFlags);
  errno = savedErrno;
}
