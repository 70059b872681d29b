#include "platform/fossil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console_screen.h"
#include "platform/screen.h"
#include "platform/settings.h"

namespace {

constexpr int16_t Com1 = 0;
constexpr int16_t Local = -1;

// Everything the peer has been sent within `ms`.
std::string ReadFor(int fd, int ms) {
  std::string got;
  struct pollfd p = {fd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    ms = 50;
  }
  return got;
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
}

void Transmit(const std::string& text) {
  for (char c : text) {
    ASSERT_NE(0, FossilCall(FossilTransmitNoWait, static_cast<unsigned char>(c), Com1));
  }
}

// The caller's bytes as the door takes them: read-ahead, then receive.
std::string TakeKeys(size_t count) {
  std::string keys;
  for (int round = 0; round < 200 && keys.size() < count; ++round) {
    if (FossilCall(FossilPeek, 0, Com1) != FossilNothing) {
      keys.push_back(static_cast<char>(FossilCall(FossilReceiveWait, 0, Com1) & 0xFF));
    }
  }
  return keys;
}

bool CarrierAfterWaiting() {
  for (int round = 0; round < 100; ++round) {
    if ((FossilCall(FossilStatus, 0, Com1) & FossilCarrier) == 0) return false;
    FossilCall(FossilPeek, 0, Com1);
  }
  return true;
}

class Fossil : public testing::Test {
 protected:
  // The driver reads its settings once: at the first 04h after each reset.
  void SetUp() override {
    setenv("FOSSIL_CONSOLE", "none", 1);
    unsetenv("FOSSIL_TELNET");
    unsetenv("FOSSIL_DRAIN_MS");
    ResetDriverSettings();
  }
  void TearDown() override {
    FossilShutdown();
    ResetDriverSettings();
    for (int fd : fds_) close(fd);
    unsetenv("FOSSIL_LINE");
  }
  // A connected pair; the driver gets one end as fd:N, the test keeps the other.
  int OpenPair(int type = SOCK_STREAM) {
    int sv[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, type, 0, sv));
    fds_.push_back(sv[0]);
    fds_.push_back(sv[1]);
    setenv("FOSSIL_LINE", ("fd:" + std::to_string(sv[0])).c_str(), 1);
    EXPECT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
    return sv[1];
  }
  // A pseudo-terminal closed by TearDown; `name` is its terminal's path.
  void OpenPty(int* master, int* slave, char* name) {
    ASSERT_EQ(0, openpty(master, slave, name, nullptr, nullptr));
    fds_.push_back(*master);
    fds_.push_back(*slave);
  }
  std::vector<int> fds_;
};

// A caller on the door's own standard input and output, in a child process so
// that the test's output stays where it is. The exit status names the failure.
void StdioVisit() {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) _exit(2);
  dup2(in[0], STDIN_FILENO);
  dup2(out[1], STDOUT_FILENO);
  if (write(in[1], "k", 1) != 1) _exit(2);
  close(in[1]);  // the caller hangs up after one key
  setenv("FOSSIL_LINE", "stdio", 1);
  if (FossilCall(FossilInit, 0, Com1) != FossilSignature) _exit(3);
  for (char c : std::string("ok")) FossilCall(FossilTransmitNoWait, c, Com1);
  if (TakeKeys(1) != "k") _exit(4);
  if (CarrierAfterWaiting()) _exit(5);
  if (ReadFor(out[0], 500) != "ok") _exit(6);
  // Standard input is shared with the BBS: not left non-blocking.
  if ((fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) != 0) _exit(7);
  _exit(0);
}

TEST_F(Fossil, StdioLineEndsWithItsInput) {
  EXPECT_EXIT(StdioVisit(), testing::ExitedWithCode(0), "");
}

TEST_F(Fossil, ReadAheadReceiveAndTransmit) {
  int peer = OpenPair();
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, Com1));
  Send(peer, "hi");
  uint16_t peek = FossilNothing;
  for (int i = 0; i < 50 && peek == FossilNothing; ++i) peek = FossilCall(FossilPeek, 0, Com1);
  EXPECT_EQ('h', peek);
  EXPECT_EQ('h', FossilCall(FossilPeek, 0, Com1));  // read-ahead takes nothing away
  EXPECT_EQ('h', FossilCall(FossilReceiveWait, 0, Com1) & 0xFF);
  EXPECT_EQ('i', FossilCall(FossilReceiveWait, 0, Com1) & 0xFF);
  EXPECT_NE(0, FossilCall(FossilStatus, 0, Com1) & FossilCarrier);

  Transmit("ok\xff");
  EXPECT_NE(0, FossilCall(FossilTransmitWait, '!', Com1));
  EXPECT_EQ("", ReadFor(peer, 20));  // queued until the door waits
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, Com1));
  EXPECT_EQ("ok\xff!", ReadFor(peer, 500));  // raw line: 255 as it is
}

TEST_F(Fossil, KeySequencesArriveWholeAndColoursOnBlack) {
  int peer = OpenPair();
  // Up, F5 and a LF alone: the keypad's Up with its scan code, key 0, Enter.
  Send(peer, "\x1b[A\x1b[15~\n");
  std::vector<uint16_t> keys;
  for (int round = 0; round < 200 && keys.size() < 3; ++round) {
    if (FossilCall(FossilPeek, 0, Com1) != FossilNothing) {
      keys.push_back(FossilCall(FossilReceiveWait, 0, Com1));
    }
  }
  EXPECT_EQ((std::vector<uint16_t>{0x4838, 0, '\r'}), keys);

  // Colours that fall back on the terminal's own are grey on black instead;
  // a sequence the door leaves unfinished at a flush goes as it came.
  Transmit("\x1b[2J\x1b[0;1;37mA\x1b[0");
  FossilFlush();
  EXPECT_EQ("\x1b[0;37;40m\x1b[2J\x1b[0;1;37;40mA\x1b[0", ReadFor(peer, 500));
}

TEST_F(Fossil, EndOfInputDropsCarrierAfterTheLastByte) {
  int peer = OpenPair();
  Send(peer, "x");
  shutdown(peer, SHUT_WR);
  EXPECT_EQ("x", TakeKeys(1));
  EXPECT_FALSE(CarrierAfterWaiting());
  Transmit("gone");  // taken and dropped: the door must not wait for it
  FossilFlush();
}

TEST_F(Fossil, HangupSignalDropsCarrier) {
  OpenPair();
  EXPECT_NE(0, FossilCall(FossilStatus, 0, Com1) & FossilCarrier);
  raise(SIGHUP);
  EXPECT_EQ(0, FossilCall(FossilStatus, 0, Com1) & FossilCarrier);
  EXPECT_NE(0, FossilCall(FossilTransmitNoWait, 'a', Com1));
}

TEST_F(Fossil, OutputLeavesInOneWrite) {
  // Each write on a packet socket arrives as one packet: packets count writes.
  int peer = OpenPair(SOCK_SEQPACKET);
  for (int i = 0; i < 1000; ++i) Transmit(std::string(1, static_cast<char>('a' + i % 26)));
  FossilFlush();
  int packets = 0;
  size_t bytes = 0;
  char buf[4096];
  while (true) {
    ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    ++packets;
    bytes += static_cast<size_t>(n);
  }
  EXPECT_EQ(1, packets);
  EXPECT_EQ(1000u, bytes);
}

TEST_F(Fossil, DeinitKeepsTheCallerForTheNextInit) {
  int peer = OpenPair();
  Transmit("a");
  FossilCall(FossilDeinit, 0, Com1);
  EXPECT_EQ("a", ReadFor(peer, 500));  // released: everything sent
  EXPECT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
  Transmit("b");
  FossilFlush();
  EXPECT_EQ("b", ReadFor(peer, 500));
  EXPECT_NE(0, FossilCall(FossilStatus, 0, Com1) & FossilCarrier);
}

TEST_F(Fossil, LocalVisitHasNoLine) {
  setenv("FOSSIL_LINE", "tcp:127.0.0.1:1", 1);  // never tried for port -1
  EXPECT_EQ(FossilSignature, FossilCall(FossilInit, 0, Local));
  EXPECT_NE(0, FossilCall(FossilStatus, 0, Local) & FossilCarrier);
  for (int i = 0; i < 100000; ++i) ASSERT_NE(0, FossilCall(FossilTransmitNoWait, 'x', Local));
  EXPECT_NE(0, FossilCall(FossilTransmitWait, 'x', Local));
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, Local));
  EXPECT_EQ(FossilNothing, FossilCall(FossilKeyTest, 0, Local));
  // A hang-up leaves nobody at the keyboard: the carrier goes, and the key
  // wait gives up.
  raise(SIGHUP);
  EXPECT_EQ(0, FossilCall(FossilStatus, 0, Local) & FossilCarrier);
  EXPECT_EQ(0, FossilCall(FossilKeyWait, 0, Local));
}

TEST_F(Fossil, DeadLineEndsAsLostCarrier) {
  setenv("FOSSIL_DRAIN_MS", "300", 1);
  int peer = OpenPair();
  (void)peer;  // never reads
  int refused = 0;
  bool lost = false;
  for (int i = 0; i < 5000000 && !lost; ++i) {
    if (FossilCall(FossilTransmitNoWait, 'z', Com1) == 0) ++refused;
    if (i % 1024 == 0) lost = (FossilCall(FossilStatus, 0, Com1) & FossilCarrier) == 0;
  }
  EXPECT_TRUE(lost);
  EXPECT_GT(refused, 0);
  EXPECT_NE(0, FossilCall(FossilTransmitNoWait, 'z', Com1));
  FossilFlush();  // nothing left to wait for
}

TEST_F(Fossil, DeadLineDoesNotHoldAFlush) {
  setenv("FOSSIL_DRAIN_MS", "200", 1);
  OpenPair();
  int small = 4096;
  setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  for (int i = 0; i < 60000; ++i) FossilCall(FossilTransmitNoWait, 'z', Com1);
  bool lost = false;
  for (int i = 0; i < 3 && !lost; ++i) {
    // 01h waits for room, but never past the bound.
    for (int j = 0; j < 30000; ++j) FossilCall(FossilTransmitWait, 'w', Com1);
    FossilFlush();
    lost = (FossilCall(FossilStatus, 0, Com1) & FossilCarrier) == 0;
  }
  EXPECT_TRUE(lost);
}

// The caller's side of a telnet connection, through libtelnet as well.
struct Peer {
  std::string data;
  std::string wire;
};

void OnPeerEvent(telnet_t*, telnet_event_t* ev, void* user) {
  Peer* p = static_cast<Peer*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA:
      p->data.append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND:
      p->wire.append(ev->data.buffer, ev->data.size);
      break;
    default:
      break;
  }
}

TEST_F(Fossil, TelnetLine) {
  setenv("FOSSIL_TELNET", "1", 1);
  int fd = OpenPair();
  static const telnet_telopt_t peerOptions[] = {{TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                                {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
                                                {-1, 0, 0}};
  Peer peer;
  telnet_t* t = telnet_init(peerOptions, OnPeerEvent, 0, &peer);
  ASSERT_NE(nullptr, t);

  FossilCall(FossilPeek, 0, Com1);
  std::string offers = ReadFor(fd, 500);
  telnet_recv(t, offers.data(), offers.size());
  // IAC WILL ECHO, IAC WILL SGA, IAC DO SGA: character mode, the door echoes;
  // IAC WILL BINARY, IAC DO BINARY: 8-bit bytes both ways.
  EXPECT_EQ(std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00", 15),
            offers);

  // The peer's answers, an offer the driver refuses, commands and data.
  telnet_negotiate(t, TELNET_WILL, TELNET_TELOPT_TTYPE);
  telnet_iac(t, TELNET_AYT);
  std::string keys = std::string("a\xff", 2) + "b\r" + std::string(1, '\0') + "c\r\nd";
  telnet_send(t, keys.data(), keys.size());
  Send(fd, peer.wire);
  peer.wire.clear();
  EXPECT_EQ(
      "a\xff"
      "b\rc\rd",
      TakeKeys(7));

  Transmit("x\xffy");
  FossilFlush();
  std::string back = ReadFor(fd, 500);
  telnet_recv(t, back.data(), back.size());
  EXPECT_EQ("x\xffy", peer.data);  // the 255 went out doubled and came back one
  EXPECT_NE(std::string::npos, back.find("x\xff\xffy"));
  EXPECT_EQ(0u, back.find("\xff\xfe\x18"));  // IAC DONT TTYPE: refused
  telnet_free(t);
}

TEST_F(Fossil, TcpLine) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  fds_.push_back(listener);
  struct sockaddr_in addr {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(listener, 1));
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string port = std::to_string(ntohs(addr.sin_port));

  setenv("FOSSIL_LINE", ("tcp:127.0.0.1:" + port).c_str(), 1);
  ASSERT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  fds_.push_back(peer);
  Send(peer, "k");
  EXPECT_EQ("k", TakeKeys(1));
  Transmit("hello");
  FossilFlush();
  EXPECT_EQ("hello", ReadFor(peer, 500));
  close(peer);
  fds_.pop_back();
  EXPECT_FALSE(CarrierAfterWaiting());

  // Nobody listening: the driver does not answer.
  FossilShutdown();
  close(listener);
  fds_.clear();
  EXPECT_NE(FossilSignature, FossilCall(FossilInit, 0, Com1));
}

TEST_F(Fossil, TerminalDeviceLine) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_NO_FATAL_FAILURE(OpenPty(&master, &slave, name));
  setenv("FOSSIL_LINE", name, 1);
  ASSERT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
  EXPECT_NE(0, FossilCall(FossilStatus, 0, Com1) & FossilCarrier);  // no modem lines
  Send(master, "q\r");
  EXPECT_EQ("q\r", TakeKeys(2));  // raw: no CR to LF, no echo
  Transmit("A\r\n");
  FossilFlush();
  EXPECT_EQ("A\r\n", ReadFor(master, 500));
  close(master);
  close(slave);
  fds_.clear();
  EXPECT_FALSE(CarrierAfterWaiting());
}

TEST_F(Fossil, ConsoleShowsScreenWritesAndGivesKeys) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_NO_FATAL_FAILURE(OpenPty(&master, &slave, name));
  setenv("FOSSIL_CONSOLE", name, 1);
  OpenPair();
  for (char c : std::string("\x1b[2JHi")) FossilCall(FossilScreenWrite, c, Com1);
  EXPECT_EQ(FossilNothing, FossilCall(FossilKeyTest, 0, Com1));
  EXPECT_NE(std::string::npos, ReadFor(master, 500).find("Hi"));

  Send(master, "\x1b[21~");  // F10 as xterm sends it
  uint16_t key = FossilNothing;
  for (int i = 0; i < 100 && key == FossilNothing; ++i) key = FossilCall(FossilKeyTest, 0, Com1);
  EXPECT_EQ(0x4400, key);
  EXPECT_EQ(0x4400, FossilCall(FossilKeyWait, 0, Com1));
  EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, Com1));  // console keys are not the caller's

  // Released, the console's terminal is back in its own mode (for a shell).
  FossilCall(FossilDeinit, 0, Com1);
  struct termios mode {};
  tcgetattr(slave, &mode);
  EXPECT_NE(0u, mode.c_lflag & ECHO);
  EXPECT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
  tcgetattr(slave, &mode);
  EXPECT_EQ(0u, mode.c_lflag & ECHO);
}

TEST_F(Fossil, ConsoleShowsWhatIsWrittenAfterTheRelease) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_NO_FATAL_FAILURE(OpenPty(&master, &slave, name));
  setenv("FOSSIL_CONSOLE", name, 1);
  OpenPair();
  for (char c : std::string("\x1b[2JReturning")) FossilCall(FossilScreenWrite, c, Com1);
  FossilCall(FossilDeinit, 0, Com1);
  EXPECT_NE(std::string::npos, ReadFor(master, 500).find("Returning"));
  // The door's last clear, done on the local screen after the release.
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenSetColor(&ConsoleScreen, 7, 0);
  ScreenClearWindow(&ConsoleScreen);
  FossilShutdown();
  std::string last = ReadFor(master, 500);
  EXPECT_NE(std::string::npos, last.find(std::string(ScreenCols, ' '))) << last;
  EXPECT_EQ(std::string::npos, last.find("Returning")) << last;
  EXPECT_EQ(std::string::npos, last.find("\x1b[?1049")) << "no alternate screen";
}

}  // namespace

namespace {

// The door's console in a child that has `slave` for its controlling terminal
// (so that /dev/tty names it): 0 with no console, 1 with one.
void ConsoleOnControllingTerminal(int slave) {
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(2);
  if (FossilCall(FossilInit, 0, Com1) != FossilSignature) _exit(3);
  _exit(FossilHasConsole() ? 1 : 0);
}

TEST_F(Fossil, ConsoleThatIsTheLineByAnyNameIsRefused) {
  int master = -1, slave = -1, other = -1, otherSlave = -1;
  char name[256], otherName[256];
  ASSERT_NO_FATAL_FAILURE(OpenPty(&master, &slave, name));
  ASSERT_NO_FATAL_FAILURE(OpenPty(&other, &otherSlave, otherName));
  const std::string byFd = "fd:" + std::to_string(slave);
  const std::string byProc = "/proc/self/fd/" + std::to_string(slave);
  struct Row {
    std::string line, console;
    bool console_kept;
  } rows[] = {
      {name, name, false},       {byFd, name, false},     {name, byProc, false},
      {byFd, "/dev/tty", false}, {name, otherName, true}, {byFd, otherName, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line + " / " + r.console);
    setenv("FOSSIL_LINE", r.line.c_str(), 1);
    setenv("FOSSIL_CONSOLE", r.console.c_str(), 1);
    if (r.console == "/dev/tty") {
      EXPECT_EXIT(ConsoleOnControllingTerminal(slave), testing::ExitedWithCode(0),
                  "the caller's line");
      continue;
    }
    // Before the driver is up, a notice takes no console either.
    FossilLocalNotice("notice\n", Com1);
    ASSERT_EQ(FossilSignature, FossilCall(FossilInit, 0, Com1));
    EXPECT_EQ(r.console_kept, FossilHasConsole());
    if (!r.console_kept) {
      // The caller's keys stay the caller's: F5 is one key the door ignores,
      // none is a console key.
      Send(master, "\x1b[15~");
      EXPECT_EQ(std::string(1, '\0'), TakeKeys(1));
      EXPECT_EQ(FossilNothing, FossilCall(FossilKeyTest, 0, Com1));
    }
    FossilShutdown();
    ResetDriverSettings();
  }
}

TEST_F(Fossil, CharsetAutoAsksTheTerminalAndKeepsWhatIsTyped) {
  struct Row {
    const char* name;
    std::string answers;  // what the terminal sends, all before the door asks
    bool ansi;
    std::string sent;  // the probe, as the terminal gets it
    std::string box;   // then CP437 201 on the line
    std::string keys;
  } rows[] = {
      {"UTF-8: one column, keys around the answers", "a\x1b[5;1Rb\x1b[5;2R", true,
       "\r\x1b[6n\xe2\x94\x80\x1b[6n\x1b[5;1H \x1b[5;1H", "\xe2\x95\x94", "ab"},
      {"CP437: three columns", "\x1b[5;1R\x1b[5;4R", true,
       "\r\x1b[6n\xe2\x94\x80\x1b[6n\x1b[5;1H   \x1b[5;1H", "\xc9", ""},
      {"a wrapped line is no UTF-8", "\x1b[5;80R\x1b[6;1R", true,
       "\r\x1b[6n\xe2\x94\x80\x1b[6n\x1b[5;80H   \x1b[5;80H", "\xc9", ""},
      {"no answer within a second", "", true, "\r\x1b[6n", "\xc9", ""},
      {"no ANSI: not asked", "k", false, "", "\xc9", "k"},
      // A line's worth typed ahead is kept; more is a flood, and none of it
      // is a key, but the answers in it are found.
      {"a line typed ahead",
       std::string(40, 'q') + "\x1b[5;1R" + std::string(40, '\r') + "\x1b[5;4R", true,
       "\r\x1b[6n\xe2\x94\x80\x1b[6n\x1b[5;1H   \x1b[5;1H", "\xc9",
       std::string(40, 'q') + std::string(40, '\r')},
      {"a flood", std::string(5000, 'q') + "\x1b[5;1R" + std::string(70000, '\r') + "\x1b[5;2R",
       true, "\r\x1b[6n\xe2\x94\x80\x1b[6n\x1b[5;1H \x1b[5;1H", "\xe2\x95\x94", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    setenv("FOSSIL_CHARSET", "auto", 1);
    int fd = OpenPair();
    unsetenv("FOSSIL_CHARSET");
    if (!r.answers.empty()) Send(fd, r.answers);
    FossilFindCharset(Com1, r.ansi);
    FossilFlush();
    EXPECT_EQ(r.sent, ReadFor(fd, 100));
    Transmit("\xc9");
    FossilFlush();
    EXPECT_EQ(r.box, ReadFor(fd, 100));
    if (!r.keys.empty()) {
      EXPECT_EQ(r.keys, TakeKeys(r.keys.size()));
    }
    EXPECT_EQ(FossilNothing, FossilCall(FossilPeek, 0, Com1));
    FossilShutdown();
    ResetDriverSettings();
  }
}

TEST_F(Fossil, CompactOutputSendsWhatChangedToAnAnsiCaller) {
  const std::string first = "\x1b[2J\x1b[H\x1b[0;1;33;40mHello";
  const std::string second = "\x1b[2J\x1b[H\x1b[0;1;33;40mHelp!";
  // The first clear paints the terminal black first, as on every line.
  const std::string exactFirst = "\x1b[0;37;40m" + first;
  struct Row {
    const char* name;
    const char* output;
    bool ansi;
    long bps;
    std::string first, second;
  } rows[] = {
      {"exact", "exact", true, 2400, exactFirst, second},
      {"compact: the clear as it came, then the changes", "compact", true, 0,
       "\x1b[0;37;40m\x1b[2J\x1b[H\x1b[1;33mHello", "\b\bp!"},
      {"auto below 19,200 bps", "auto", true, 14400, "\x1b[0;37;40m\x1b[2J\x1b[H\x1b[1;33mHello",
       "\b\bp!"},
      {"auto at 19,200 bps", "auto", true, 19200, exactFirst, second},
      {"auto without a speed", "auto", true, 0, exactFirst, second},
      {"no ANSI", "compact", false, 2400, exactFirst, second},
      {"a word the driver does not know", "fast", true, 2400, exactFirst, second},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    setenv("FOSSIL_OUTPUT", r.output, 1);
    int fd = OpenPair();
    unsetenv("FOSSIL_OUTPUT");
    FossilChooseOutput(Com1, r.ansi, r.bps);
    Transmit(first);
    FossilFlush();
    EXPECT_EQ(r.first, ReadFor(fd, 100));
    Transmit(second);
    FossilFlush();
    EXPECT_EQ(r.second, ReadFor(fd, 100));
    // The same screen again: nothing to send.
    Transmit(second);
    FossilFlush();
    EXPECT_EQ(std::string(r.second == second ? second : ""), ReadFor(fd, 100));
    FossilShutdown();
    ResetDriverSettings();
  }
}

TEST_F(Fossil, CompactOutputPassesAsTheyCameWhatTerminalsTakeDifferently) {
  setenv("FOSSIL_OUTPUT", "compact", 1);
  int fd = OpenPair();
  unsetenv("FOSSIL_OUTPUT");
  FossilChooseOutput(Com1, true, 2400);
  Transmit("\x1b[2J\x1b[H\x1b[0;1;33;40mHello");
  FossilFlush();
  ReadFor(fd, 100);
  // ESC[u puts some terminals' cursor and colours back, not others': what
  // follows goes as it came until a clear in known colours.
  const char* const screens[][2] = {
      {"\x1b[s\x1b[5;1HWarning\x1b[u", "\x1b[s\x1b[5;1HWarning\x1b[u"},
      {"x", "x"},
      {"\x1b[2J\x1b[H\x1b[0;1;33;40mHello", "\x1b[2J\x1b[H\x1b[0;1;33;40mHello"},
      // The clear is in known colours: the rest is the changes alone.
      {"\x1b[2J\x1b[H\x1b[0;1;33;40mHelp!", "\x1b[2J\x1b[HHelp!"},
      {"\x1b[1;4Hl", "\b\bl"},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(testing::PrintToString(s[0]));
    Transmit(s[0]);
    FossilFlush();
    EXPECT_EQ(s[1], ReadFor(fd, 100));
  }
}

}  // namespace
