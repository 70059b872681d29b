#include "platform/fossil.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/ansi.h"
#include "platform/console_screen.h"
#include "platform/cp437.h"
#include "platform/cursor_keys.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/line.h"
#include "platform/log.h"
#include "platform/monotonic.h"
#include "platform/pc_colors.h"
#include "platform/picture.h"
#include "platform/repaint.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/telnet.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace {

constexpr size_t HighWater = 64 * 1024;   // queued bytes before 0Bh refuses
constexpr size_t InputLimit = 64 * 1024;  // received bytes held before the line is left to wait
constexpr int ModemCheckMs = 1000;        // how often a serial line's carrier detect is read
constexpr int LongWaitMs = 60000;         // a wait with nothing to wake it for still looks
constexpr int RefuseWaitMs = 10;          // how long 0Bh waits for room before refusing
constexpr int DefaultDrainMs = 30000;     // a line taking nothing this long is dead
constexpr int ProbeWaitMs = 1000;         // a terminal that has not told its cursor by then won't
constexpr size_t ProbeTypedAhead = 80;    // keys a caller may type during the probe: a line's worth
constexpr size_t CursorReportMax = 12;    // ESC [ 9999 ; 9999 R
constexpr long CompactBelowBps = 19200;   // FOSSIL_OUTPUT=auto: a slower line gets compact output
constexpr int ConsoleGiveUpMs = 10000;    // a console taking nothing this long is given up

volatile sig_atomic_t HangupSeen = 0;

void OnHangup(int) { HangupSeen = 1; }

struct Driver {
  bool active = false;    // between 04h and 05h
  bool lineOpen = false;  // kept from the first good 04h: a shell must not hang up the caller
  Line line;
  bool telnet = false;
  Telnet tn;
  bool utf8 = false;             // the caller's terminal shows UTF-8 (FOSSIL_CHARSET, or found)
  bool charsetAuto = false;      // FOSSIL_CHARSET=auto, not yet asked
  bool keysEither = false;       // FOSSIL_KEYS=either: the caller's keys UTF-8 or CP437
  Utf8Decoder utf8In;            // the caller's UTF-8 as CP437, where keys are UTF-8
  double utf8HeldSince = 0;      // when the decoder last held the start of a character
  bool probing = false;          // the caller's bytes are kept for the cursor reports
  std::string probeIn;           // what came while probing, answers taken out
  std::deque<int> answers;       // the answers taken out: row, column, row ...
  bool probeFlooded = false;     // more came while probing than anyone types
  CursorKeys cursor;             // the caller's bytes made keys
  PcColors colors;               // the PC's colours on the caller's terminal
  double cursorHeldSince = 0;    // when the cursor keys first held bytes back
  std::string out;               // bytes for the wire, telnet escapes included
  bool compact = false;          // FOSSIL_OUTPUT chose compact output for this caller
  Picture doorShows;             // the caller's screen as the door's bytes make it
  Picture callerShows;           // the caller's screen as the bytes sent make it
  PicturePen passedPen;          // doorShows's colours when the caller last got its screen
  std::string held;              // the door's bytes since then, as they came
  RepaintCosts costs;            // each character's bytes on this line
  std::deque<uint16_t> in;       // the caller's keys, telnet commands removed
  std::deque<uint16_t> keys;     // console keys
  bool consoleChosen = false;    // the console was looked for since the last 04h
  bool consoleReleased = false;  // 05h gave the console terminal back (for a shell)
  bool stallLogged = false;      // the console given up for taking nothing is in the log
  AnsiState ansi;
  int drainMs = DefaultDrainMs;
  double lastProgress = 0;  // when the line last took bytes, or bytes were first queued
  bool hupInstalled = false;
  struct sigaction oldHup {};
  bool exitHooked = false;
};

Driver D;

// The device a terminal descriptor is: /dev/tty and /dev/console are other
// names of a terminal, which the kernel tells (TIOCGDEV).
dev_t TerminalDevice(int fd, const struct stat& st) {
  unsigned int dev = 0;
  if (ioctl(fd, TIOCGDEV, &dev) == 0) return static_cast<dev_t>(dev);
  return st.st_rdev;
}

bool SameFile(int a, int b) {
  struct stat x {
  }, y{};
  if (a < 0 || b < 0 || fstat(a, &x) != 0 || fstat(b, &y) != 0) return false;
  if (x.st_dev == y.st_dev && x.st_ino == y.st_ino) return true;
  // Two openings of one terminal or serial port, under any of its names.
  return S_ISCHR(x.st_mode) && S_ISCHR(y.st_mode) && TerminalDevice(a, x) == TerminalDevice(b, y);
}

// Whether descriptor `fd` is the caller's line on `port` by another name: the
// line itself once it is open, before that what FOSSIL_LINE names.
bool IsCallerLine(int fd, int port) {
  if (port < 0) return false;  // a local visit has no line
  if (D.lineOpen) return SameFile(fd, D.line.readFd) || SameFile(fd, D.line.writeFd);
  std::string spec = DriverSettingsNow().Line;
  if (spec.empty() || spec == "stdio") {
    return SameFile(fd, STDIN_FILENO) || SameFile(fd, STDOUT_FILENO);
  }
  if (spec.rfind("tcp:", 0) == 0) return false;  // the door's own connection
  if (spec.rfind("fd:", 0) == 0) {
    int lineFd = -1;
    return LineSpecFd(spec, &lineFd) && SameFile(fd, lineFd);
  }
  int lineFd = open(spec.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  bool same = SameFile(fd, lineFd);
  if (lineFd >= 0) close(lineFd);
  return same;
}

// Whether standard error reaches the caller: BBS software may give the door
// one socket or terminal for all three descriptors, and nothing meant for the
// SysOp may be written there.
bool StderrIsCallerLine(int port) { return IsCallerLine(STDERR_FILENO, port); }

// A notice of the driver's own (a line or console that cannot be opened): the
// system log, and standard error where the caller cannot see it.
void DriverNotice(const std::string& text, int port) {
  LogError(text);
  if (StderrIsCallerLine(port)) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

bool LineUsable(int port) {
  return port >= 0 && D.active && D.lineOpen && !D.line.gone && HangupSeen == 0;
}

bool ConsoleUsable() { return TerminalIsOpen() && !TerminalGone() && !D.consoleReleased; }

// Nobody can press a console key any more: the terminal hung up or failed.
bool ConsoleLost() { return HangupSeen != 0 || (TerminalIsOpen() && TerminalGone()); }

void Queue(const char* data, size_t size) {
  if (D.out.empty()) D.lastProgress = MonotonicMs();
  D.out.append(data, size);
}

// One write of everything queued; the rest stays for later.
void PushOut() {
  if (D.out.empty()) return;
  size_t n = LineWrite(&D.line, D.out.data(), D.out.size());
  if (n > 0) {
    D.out.erase(0, n);
    D.lastProgress = MonotonicMs();
  }
  if (D.line.gone) D.out.clear();
}

// A line that has taken nothing for the drain limit counts as hung up, so that
// a dead caller cannot hold the door for ever.
bool GiveUpIfDead() {
  if (D.out.empty() || MonotonicMs() - D.lastProgress < D.drainMs) return false;
  D.line.gone = true;
  D.out.clear();
  return true;
}

void WaitWritable(int ms) {
  struct pollfd p = {D.line.writeFd, POLLOUT, 0};
  poll(&p, 1, ms);
}

// The door's bytes for the caller's terminal: on a UTF-8 line a character
// above 127 is two or three bytes on the wire, on a telnet line a 255 byte
// goes out doubled.
void QueueForCaller(const std::string& cp437) {
  for (char ch : cp437) {
    unsigned char c = static_cast<unsigned char>(ch);
    std::string bytes = D.utf8 && c >= 0x80 ? Cp437ToUtf8(c) : std::string(1, ch);
    if (D.telnet) {
      TelnetSend(&D.tn, bytes.data(), bytes.size());
      Queue(D.tn.wire.data(), D.tn.wire.size());
      D.tn.wire.clear();
    } else {
      Queue(bytes.data(), bytes.size());
    }
  }
}

// The door's bytes since the caller last got its screen go as they came:
// from the colours the door had then, which the terminal is put back in.
void PassAsItCame() {
  if (!(D.callerShows.pen == D.passedPen))
    QueueForCaller(RepaintPen(D.callerShows.pen, D.passedPen));
  QueueForCaller(D.held);
  D.held.clear();
  D.doorShows.mustPass = false;
  D.callerShows = D.doorShows;
  D.passedPen = D.doorShows.pen;
}

// The caller's screen made the door's, in the fewest bytes found; as the
// bytes came where either picture is not known.
void SendPicture() {
  if (D.held.empty()) return;
  const Picture& door = D.doorShows;
  if (!PictureSettled(door) || door.pen.unknown != 0 || !PictureSettled(D.callerShows)) {
    PassAsItCame();
    return;
  }
  std::string out;
  PicturePen pen = Repaint(D.callerShows, door, D.costs, &out);
  QueueForCaller(out);
  D.held.clear();
  D.callerShows = door;
  D.callerShows.pen = pen;
  D.passedPen = door.pen;
}

// The door's bytes for the caller with compact output: they make the door's
// picture, and wait for the next wait.
void HoldForPicture(const std::string& bytes) {
  for (char c : bytes) {
    D.held.push_back(c);
    PicturePut(&D.doorShows, static_cast<unsigned char>(c));
    // The first screen cleared in known colours: from there on the caller's
    // picture is known as well.
    if (!PictureSettled(D.callerShows) && PictureSettled(D.doorShows) &&
        D.doorShows.pen.unknown == 0) {
      PassAsItCame();
    }
  }
  if (D.held.size() >= HighWater) SendPicture();
}

void FlushLine() {
  // A colour sequence the door left unfinished goes as it came.
  if (!D.colors.held.empty()) {
    std::string held;
    PcColorsFlush(&D.colors, &held);
    if (D.compact) {
      HoldForPicture(held);
    } else {
      QueueForCaller(held);
    }
  }
  if (D.compact) SendPicture();
  if (D.out.empty()) return;
  if (!D.lineOpen || D.line.gone || HangupSeen != 0) {
    D.out.clear();
    return;
  }
  PushOut();
  while (!D.out.empty() && !D.line.gone && HangupSeen == 0) {
    if (GiveUpIfDead()) break;
    double left = D.drainMs - (MonotonicMs() - D.lastProgress);
    WaitWritable(left < 100 ? static_cast<int>(left) + 1 : 100);
    PushOut();
  }
  if (HangupSeen != 0) D.out.clear();
}

// The caller's code page bytes made keys, a whole key sequence one key.
void DeliverKeys(const std::string& bytes) {
  bool wasHeld = CursorKeysPending(D.cursor);
  std::vector<uint16_t> keys;
  CursorKeysFeed(&D.cursor, bytes.data(), bytes.size(), &keys);
  D.in.insert(D.in.end(), keys.begin(), keys.end());
  if (!wasHeld && CursorKeysPending(D.cursor)) D.cursorHeldSince = MonotonicMs();
}

// Keys taken as either: the start of a character the caller began may be
// CP437 bytes after all, given out after the Escape wait. On a UTF-8 line it
// waits for the rest, however long that takes.
bool HeldMayBeCp437() { return D.keysEither && !D.utf8In.held.empty(); }
// With the probe, below.
bool TakeCursorReport(std::string* bytes, int* row, int* col);

// The caller's keys after telnet, the character set and the cursor keys: what
// the door may take. A CP437 line's bytes are the keys as they are; a UTF-8
// line's are UTF-8; keys taken as either are UTF-8 where they form it, for a
// host that translates the door's output but passes keys as typed.
void Deliver(const char* data, size_t size) {
  if (D.probing) {
    D.probeIn.append(data, size);
    int row = 0, col = 0;
    while (TakeCursorReport(&D.probeIn, &row, &col)) D.answers.insert(D.answers.end(), {row, col});
    // A caller types a few keys ahead while the terminal is asked, not more
    // than a line: what goes past that is noise or a flood, and none of it is
    // taken as keys. Kept only: what may be the start of an answer.
    if (D.probeIn.size() > ProbeTypedAhead) D.probeFlooded = true;
    if (D.probeFlooded) {
      size_t esc = D.probeIn.rfind('\x1b');
      bool answerBegun = esc != std::string::npos && D.probeIn.size() - esc < CursorReportMax;
      D.probeIn.erase(0, answerBegun ? esc : std::string::npos);
    }
    return;
  }
  if (!D.utf8 && !D.keysEither) {
    DeliverKeys(std::string(data, size));
    return;
  }
  std::string decoded;
  D.utf8In.strict = !D.keysEither;
  Utf8ToCp437(&D.utf8In, data, size, &decoded);
  if (HeldMayBeCp437()) D.utf8HeldSince = MonotonicMs();
  DeliverKeys(decoded);
}

// A character the caller never finished is the CP437 bytes it began with (keys
// taken as either), and an ESC held for a cursor key that never came is the
// Escape key after all.
void ReleaseDueEscape() {
  if (HeldMayBeCp437() && MonotonicMs() - D.utf8HeldSince >= KeyEscapeWaitMs) {
    std::string bytes;
    Utf8Flush(&D.utf8In, &bytes);
    DeliverKeys(bytes);
  }
  if (!CursorKeysPending(D.cursor) || MonotonicMs() - D.cursorHeldSince < KeyEscapeWaitMs) return;
  std::vector<uint16_t> keys;
  CursorKeysFlush(&D.cursor, &keys);
  D.in.insert(D.in.end(), keys.begin(), keys.end());
}

void ReceiveBytes(const char* data, size_t size) {
  if (D.telnet) {
    TelnetReceive(&D.tn, data, size);
    Deliver(D.tn.keys.data(), D.tn.keys.size());
    D.tn.keys.clear();
    if (!D.tn.wire.empty()) {
      Queue(D.tn.wire.data(), D.tn.wire.size());
      D.tn.wire.clear();
    }
  } else {
    Deliver(data, size);
  }
}

// Takes what the line has without waiting; true when bytes came.
bool LineIntake() {
  bool any = false;
  char buf[4096];
  // Bounded, so that endless input cannot keep the program here.
  for (int round = 0; round < 16 && D.in.size() < InputLimit; ++round) {
    size_t n = LineRead(&D.line, buf, sizeof buf);
    if (n == 0) break;
    any = true;
    ReceiveBytes(buf, n);
    if (n < sizeof buf) break;
  }
  return any;
}

// The console's cursor keys as the keypad gives them with NumLock on: scan
// code and digit, which the door's menus take.
uint16_t KeypadKey(uint16_t key) {
  switch (key) {
    case KeyUp:
      return KeypadUp;
    case KeyDown:
      return KeypadDown;
    case KeyRight:
      return KeypadRight;
    case KeyLeft:
      return KeypadLeft;
    default:
      return key;
  }
}

void ConsoleIntake() {
  if (!ConsoleUsable()) return;
  uint16_t key = 0;
  for (int i = 0; i < 64 && TerminalReadKey(0, &key); ++i) D.keys.push_back(KeypadKey(key));
}

// Sleeps up to `ms` on the caller's line and the console, then takes what came.
// It wakes for input, a hang-up (SIGHUP included, without a race: the signal
// is let through only inside the wait), a held Escape that is due, and on a
// serial line every second for the modem's carrier detect, which no
// descriptor reports.
void Wait(int port, int ms) {
  struct pollfd p[2];
  int n = 0;
  int lineAt = -1;
  if (LineUsable(port) && D.in.size() < InputLimit) {
    p[n] = {D.line.readFd, POLLIN, 0};
    lineAt = n++;
  }
  // A console holding output is woken for as soon as it takes more.
  if (ConsoleUsable()) {
    short events = static_cast<short>(TerminalHolding() ? POLLIN | POLLOUT : POLLIN);
    p[n++] = {TerminalFd(), events, 0};
  }
  if (CursorKeysPending(D.cursor)) {
    double due = KeyEscapeWaitMs - (MonotonicMs() - D.cursorHeldSince);
    ms = std::min(ms, std::max(0, static_cast<int>(due) + 1));
  }
  if (HeldMayBeCp437()) {
    double due = KeyEscapeWaitMs - (MonotonicMs() - D.utf8HeldSince);
    ms = std::min(ms, std::max(0, static_cast<int>(due) + 1));
  }
  if (ConsoleUsable()) {
    for (int due : {TerminalKeyDueMs(), TerminalGiveUpDueMs()}) {
      if (due >= 0) ms = std::min(ms, due + 1);
    }
  }
  if (lineAt >= 0 && D.line.modem) ms = std::min(ms, ModemCheckMs);
  ms = std::max(ms, 0);
  sigset_t hup, before;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_BLOCK, &hup, &before);
  int ready = 0;
  if (HangupSeen == 0) {
    struct timespec timeout = {ms / 1000, (ms % 1000) * 1000000L};
    ready = ppoll(p, static_cast<nfds_t>(n), &timeout, &before);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (ready > 0 && lineAt >= 0 && p[lineAt].revents != 0) {
    bool got = LineIntake();
    // A hang-up with nothing left to read would wake every poll from now on.
    if (!got && (p[lineAt].revents & (POLLHUP | POLLERR)) != 0) D.line.gone = true;
  }
  // Always asked, also without input: a lone Escape is given out after a while.
  ConsoleIntake();
  ReleaseDueEscape();
}

// ESC [ row ; col R, a terminal's answer to ESC[6n, taken out of `bytes`.
bool TakeCursorReport(std::string* bytes, int* row, int* col) {
  for (size_t at = bytes->find("\x1b["); at != std::string::npos;
       at = bytes->find("\x1b[", at + 1)) {
    size_t i = at + 2;
    int values[2] = {0, 0};
    bool whole = true;
    for (int k = 0; k < 2 && whole; ++k) {
      size_t first = i;
      // Four digits at most: no screen is larger, and nothing overflows.
      while (i < bytes->size() && i - first < 4 &&
             std::isdigit(static_cast<unsigned char>((*bytes)[i]))) {
        values[k] = values[k] * 10 + ((*bytes)[i] - '0');
        ++i;
      }
      whole = i > first && i < bytes->size() && (*bytes)[i] == (k == 0 ? ';' : 'R');
      ++i;
    }
    if (whole) {
      *row = values[0];
      *col = values[1];
      bytes->erase(at, i - at);
      return true;
    }
  }
  return false;
}

// Asks the caller's terminal where its cursor is (ESC[6n) and waits up to
// ProbeWaitMs for the answer; what else the caller sends meanwhile is kept as
// Deliver says.
bool AskCursor(int port, int* row, int* col) {
  Queue("\x1b[6n", 4);
  FlushLine();
  double asked = MonotonicMs();
  for (;;) {
    if (D.answers.size() >= 2) {
      *row = D.answers[0];
      *col = D.answers[1];
      D.answers.erase(D.answers.begin(), D.answers.begin() + 2);
      return true;
    }
    double left = ProbeWaitMs - (MonotonicMs() - asked);
    if (left <= 0 || !LineUsable(port)) return false;
    FlushLine();  // telnet answers to what the caller offered meanwhile
    struct pollfd p = {D.line.readFd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left) + 1) > 0) {
      bool got = LineIntake();
      if (!got && (p.revents & (POLLHUP | POLLERR)) != 0) D.line.gone = true;
    }
  }
}

// A console given up for taking nothing: once in the log. The visit goes on
// without it (a local visit, whose caller it is, as after a lost carrier).
void NoteConsoleStall() {
  if (D.stallLogged || !TerminalStalled()) return;
  D.stallLogged = true;
  LogError("console stopped taking output");
}

void ShowAll() {
  FlushLine();
  if (TerminalIsOpen()) TerminalShow();
  NoteConsoleStall();
}

void OpenConsoleTerminal(int16_t port);

void OpenConsole(int16_t port) {
  if (D.consoleChosen) return;
  D.consoleChosen = true;
  if (TerminalIsOpen()) return;
  OpenConsoleTerminal(port);
  // A console too small for the status rows says so on its last row.
  if (TerminalIsOpen()) TerminalAskForFullSize();
}

// The terminal on `fd` made the console, which the caller never waits on.
bool TakeConsole(int fd, bool ownFd, std::string* err) {
  if (!TerminalOpen(fd, ownFd, err)) return false;
  TerminalNeverWait(ConsoleGiveUpMs);
  return true;
}

// The console terminal FOSSIL_CONSOLE names, opened; false with `err` when it
// cannot be, or when it is the caller's line on `port` by another name: its
// keys would be the caller's, and the caller would get the SysOp's function
// keys and shell.
bool OpenNamedConsole(const std::string& path, int16_t port, std::string* err) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *err = path + ": " + std::strerror(errno);
    return false;
  }
  if (IsCallerLine(fd, port)) {
    close(fd);
    *err = path + ": the caller's line, not a console; the visit goes on without one";
    return false;
  }
  if (TakeConsole(fd, true, err)) return true;
  close(fd);
  return false;
}

// The terminal the program was started in, for a local visit's console.
void OpenStartingTerminal() {
  std::string err;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
      TakeConsole(fd, false, &err);
      return;
    }
  }
  const char* name = ttyname(STDOUT_FILENO);
  if (name == nullptr) return;
  int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && !TakeConsole(fd, true, &err)) close(fd);
}

// A visit with a caller has a console only where the SysOp names one: the
// terminal the door runs in may be the caller's line, or one a host relays to
// the caller. A local visit has no line, and keeps the terminal it was
// started in.
void OpenConsoleTerminal(int16_t port) {
  std::string path = DriverSettingsNow().Console;
  std::string err;
  if (path == "none") return;
  if (!path.empty()) {
    if (!OpenNamedConsole(path, port, &err)) DriverNotice("FOSSIL_CONSOLE " + err, port);
    return;
  }
  if (port < 0) OpenStartingTerminal();
}

void AtExit() {
  ShowAll();
  if (D.lineOpen) LineClose(&D.line);
}

bool OpenLine(int16_t port) {
  std::string spec = DriverSettingsNow().Line;
  std::string err;
  if (!LineOpen(&D.line, spec, &err)) {
    DriverNotice("FOSSIL_LINE " + err, port);
    return false;
  }
  D.lineOpen = true;
  const std::string& setting = DriverSettingsNow().Charset;
  std::string charset = CharsetWord(setting);
  if (charset.empty() && !setting.empty()) {
    DriverNotice("FOSSIL_CHARSET " + setting + ": not cp437, utf-8 or auto; cp437 it is", port);
  }
  D.utf8 = charset == "utf-8";
  D.charsetAuto = charset == "auto";
  const std::string& keysSetting = DriverSettingsNow().Keys;
  std::string keys = KeysWord(keysSetting);
  if (keys.empty() && !keysSetting.empty()) {
    DriverNotice("FOSSIL_KEYS " + keysSetting + ": not charset or either; charset it is", port);
  }
  D.keysEither = keys == "either";
  D.telnet = DriverSettingsNow().Telnet == "1";
  if (D.telnet) {
    TelnetStart(&D.tn);
    Queue(D.tn.wire.data(), D.tn.wire.size());
    D.tn.wire.clear();
  }
  return true;
}

uint16_t Init(int16_t port) {
  signal(SIGPIPE, SIG_IGN);
  D.drainMs = DefaultDrainMs;
  std::string drain = DriverSettingsNow().DrainMs;
  int ms = 0;
  auto [ptr, ec] = std::from_chars(drain.data(), drain.data() + drain.size(), ms);
  if (ec == std::errc() && ptr == drain.data() + drain.size() && ms > 0) D.drainMs = ms;

  if (!TerminalIsOpen()) D.consoleChosen = false;
  D.consoleReleased = false;
  TerminalResume();
  // The line first, so that the console is checked against the line itself.
  bool lineReady = port < 0 || D.lineOpen || OpenLine(port);
  OpenConsole(port);
  // After the terminal's own handlers: a hang-up is a lost carrier the door
  // reports, not an immediate end. A hang-up the program was told to ignore
  // (nohup) stays ignored.
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  if (now.sa_handler != SIG_IGN && now.sa_handler != OnHangup) {
    struct sigaction hup {};
    hup.sa_handler = OnHangup;
    sigemptyset(&hup.sa_mask);
    sigaction(SIGHUP, &hup, D.hupInstalled ? nullptr : &D.oldHup);
    D.hupInstalled = true;
  }
  if (!D.exitHooked) {
    std::atexit(AtExit);
    D.exitHooked = true;
  }
  if (!lineReady) return 0;
  D.active = true;
  return FossilSignature;
}

// The console terminal is given back in its own mode but kept: what the door
// writes locally after the release (its last clear) still reaches it when the
// program ends, and 04h takes it again after a shell.
void Deinit() {
  ShowAll();
  D.active = false;
  TerminalSuspend();
  NoteConsoleStall();
  D.consoleReleased = true;
  D.consoleChosen = true;  // no terminal taken again until the next 04h
}

uint16_t Transmit(int port, unsigned char c, bool wait) {
  // Port -1 and a line without carrier: taken and dropped.
  if (!LineUsable(port)) return 1;
  if (D.out.size() >= HighWater) {
    PushOut();
    if (wait) {
      FlushLine();
    } else if (D.out.size() >= HighWater) {
      WaitWritable(RefuseWaitMs);
      PushOut();
    }
    if (D.line.gone) return 1;
    if (D.out.size() >= HighWater) return GiveUpIfDead() ? 1 : 0;
  }
  std::string shown;
  PcColorsPut(&D.colors, c, &shown);
  if (D.compact) {
    HoldForPicture(shown);
  } else {
    QueueForCaller(shown);
  }
  return 1;
}

uint16_t Status(int port) {
  // A local visit's carrier is its console: the one keyboard there is.
  if (port < 0) return ConsoleLost() ? 0x6000 : FossilCarrier | 0x6000;
  if (LineUsable(port) && D.in.size() < InputLimit) LineIntake();
  uint16_t status = 0;
  if (LineUsable(port) && LineCarrier(&D.line)) status |= FossilCarrier;
  if (D.out.empty() && D.held.empty()) status |= 0x6000;  // output buffer and shift register empty
  if (!D.in.empty()) status |= 0x0100;                    // data ready
  return status;
}

uint16_t ReceiveWait(int port) {
  while (D.in.empty()) {
    ShowAll();
    if (port < 0) {
      // A local visit's keys are the console's.
      if (!D.keys.empty()) {
        uint16_t key = D.keys.front();
        D.keys.pop_front();
        return key & 0xFF;
      }
      if (ConsoleLost()) return 0;
    } else if (!LineUsable(port)) {
      return 0;  // nobody will ever send it
    }
    Wait(port, LongWaitMs);
  }
  uint16_t key = D.in.front();
  D.in.pop_front();
  return key;
}

uint16_t KeyWait(int port) {
  while (D.keys.empty()) {
    ShowAll();
    // In a local visit 03h then reports the carrier lost, and the door ends
    // the visit as it does when a caller hangs up.
    if (ConsoleLost()) return 0;
    Wait(port, LongWaitMs);
  }
  uint16_t key = D.keys.front();
  D.keys.pop_front();
  return key;
}

// 0Ch and 0Dh: the first of `waiting` without taking it, after a look at the
// line and the console that does not wait. A door that polls them sleeps in
// FossilWaitForInput between rounds.
template <typename Queue>
uint16_t LookAhead(const Queue& waiting, int port) {
  if (waiting.empty()) {
    ShowAll();
    Wait(port, 0);
  }
  return waiting.empty() ? FossilNothing : waiting.front();
}

}  // namespace

uint16_t FossilCall(int function, int argument, int16_t port) {
  unsigned char c = static_cast<unsigned char>(argument);
  switch (function) {
    case FossilTransmitWait:
      return Transmit(port, c, true);
    case FossilReceiveWait:
      return ReceiveWait(port);
    case FossilStatus:
      return Status(port);
    case FossilInit:
      return Init(port);
    case FossilDeinit:
      Deinit();
      return 0;
    case FossilTransmitNoWait:
      return Transmit(port, c, false);
    case FossilPeek:
      return LookAhead(D.in, port);
    case FossilKeyTest:
      OpenConsole(port);
      return LookAhead(D.keys, port);
    case FossilKeyWait:
      OpenConsole(port);
      return KeyWait(port);
    case FossilScreenWrite:
      OpenConsole(port);
      AnsiPut(&D.ansi, &ConsoleScreen, c);
      return 0;
    default:
      return 0;
  }
}

void FossilFlush() { ShowAll(); }

void FossilWaitForInput(int16_t port, int timeoutMs) {
  ShowAll();
  if (!D.in.empty() || !D.keys.empty()) return;
  Wait(port, std::min(timeoutMs, LongWaitMs));
}

void FossilLocalNotice(const std::string& plain, int16_t port) {
  // Before 04h only the console FOSSIL_CONSOLE names is taken: the terminal
  // on standard input and output may be the caller's line. After it, the
  // console is what 04h chose.
  if (!TerminalIsOpen() && !D.consoleChosen) {
    std::string path = DriverSettingsNow().Console;
    std::string err;
    if (!path.empty() && path != "none" && !OpenNamedConsole(path, port, &err)) {
      DriverNotice("FOSSIL_CONSOLE " + err, port);
    }
  }
  if (TerminalIsOpen() && !TerminalGone()) {
    ShowAll();
    return;
  }
  FlushLine();
  if (StderrIsCallerLine(port)) return;
  std::fputs(plain.c_str(), stderr);
  std::fflush(stderr);
}

bool FossilLineUsable(int16_t port, std::string* err) {
  if (port < 0) return true;
  std::string spec = DriverSettingsNow().Line;
  if (spec.rfind("fd:", 0) != 0) return true;
  int fd = -1;
  if (!LineSpecFd(spec, &fd)) {
    *err = spec.substr(3) + " is no descriptor number";
    return false;
  }
  struct stat st {};
  if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &st) != 0) {
    *err = std::to_string(fd) + " is not an open descriptor";
    return false;
  }
  // Nothing is written to a descriptor that is no line: a file the BBS left
  // open there would get the caller's screens.
  if (!S_ISSOCK(st.st_mode) && !isatty(fd)) {
    *err = std::to_string(fd) + " is neither a socket nor a terminal";
    return false;
  }
  return true;
}

bool FossilHasConsole() { return ConsoleUsable(); }

void FossilNotice(const std::string& text, int16_t port) { DriverNotice(text, port); }

void FossilFindCharset(int16_t port, bool ansi) {
  if (!D.charsetAuto || !LineUsable(port)) return;
  D.charsetAuto = false;
  // Only an ANSI terminal can be asked; any other gets the door's own bytes.
  if (!ansi) return;
  D.probing = true;
  // CR first: the probe's three columns then never wrap.
  Queue("\r", 1);
  int row = 0, col = 0;
  // What the probe found of the line, which need not be the caller's
  // terminal: a host that translates the door's output (ENiGMA's) shows
  // three CP437 characters to every caller.
  std::string found = "no answer within a second";
  if (AskCursor(port, &row, &col)) {
    // U+2500, a line: one column on a terminal that shows UTF-8, three on one
    // that shows each byte as a CP437 character.
    Queue("\xe2\x94\x80", 3);
    int rowAfter = 0, colAfter = 0;
    bool answered = AskCursor(port, &rowAfter, &colAfter);
    D.utf8 = answered && rowAfter == row && colAfter == col + 1;
    if (answered) {
      found = D.utf8 ? "the line shows a UTF-8 character as one"
              : rowAfter == row && colAfter == col + 3
                  ? "the line shows a UTF-8 character as three CP437 characters"
                  : "the line's answer fits neither";
    }
    // ESC[r;cH back where the probe began, blanks over what it wrote, and back.
    std::string back = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    std::string erase = back + std::string(D.utf8 ? 1 : 3, ' ') + back;
    Queue(erase.data(), erase.size());
  }
  D.probing = false;
  std::string typed;
  if (!D.probeFlooded) typed.swap(D.probeIn);
  D.probeIn.clear();
  D.answers.clear();
  Deliver(typed.data(), typed.size());
  LogInfo(std::string("charset auto: ") + (D.utf8 ? "utf-8" : "cp437") + " (" + found + ")");
}

void FossilChooseOutput(int16_t port, bool ansi, long bps) {
  const std::string& setting = DriverSettingsNow().Output;
  std::string word = OutputWord(setting);
  if (word.empty() && !setting.empty()) {
    DriverNotice("FOSSIL_OUTPUT " + setting + ": not exact, compact or auto; exact it is", port);
  }
  bool compact = word == "compact" || (word == "auto" && bps > 0 && bps < CompactBelowBps);
  // A terminal without ANSI could not be sent the changes alone.
  if (!compact || !ansi || !LineUsable(port)) return;
  D.compact = true;
  PictureReset(&D.doorShows);
  PictureReset(&D.callerShows);
  D.passedPen = PicturePen{};
  D.costs.crNul = D.telnet;
  for (int c = 0; c < 256; ++c) {
    unsigned char code = static_cast<unsigned char>(c);
    std::string bytes = D.utf8 && code >= 0x80 ? Cp437ToUtf8(code) : std::string(1, c);
    D.costs.glyph[c] = static_cast<unsigned char>(
        bytes.size() + (D.telnet ? std::count(bytes.begin(), bytes.end(), '\xff') : 0));
  }
  LogInfo("the caller gets compact output");
}

int FossilShell() {
  // 05h gave the console terminal back in its own mode but kept it open.
  if (!TerminalIsOpen() || TerminalGone()) return 127;
  return DosRunShell(TerminalFd());
}

void FossilEndProgram() {
  ShowAll();
  TerminalClose();
  NoteConsoleStall();
}

void FossilShutdown() {
  Deinit();
  TerminalClose();
  if (D.lineOpen) LineClose(&D.line);
  TelnetEnd(&D.tn);
  if (D.hupInstalled) sigaction(SIGHUP, &D.oldHup, nullptr);
  HangupSeen = 0;
  bool hooked = D.exitHooked;
  D = Driver{};
  D.exitHooked = hooked;
}
