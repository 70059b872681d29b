// The caller's line in each of its kinds, through the real door: a TCP
// connection the door makes, an inherited socket, a terminal device, the
// caller's own telnet connection, and a local visit with no line at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

constexpr const char* NoRecords = "There are no records; -- Try entering one!";
constexpr const char* CarrierLost = "Carrier lost -- Returning to the BBS.";
constexpr const char* NextPage = "Press any key for the next page...";
constexpr int InheritedFd = 7;

// Telnet bytes, spelt out.
const std::string Iac = "\xff";
const std::string WillEcho = "\xff\xfb\x01";
const std::string WillSga = "\xff\xfb\x03";
const std::string DoSga = "\xff\xfd\x03";
const std::string DoTtype = "\xff\xfd\x18";
const std::string WillNaws = "\xff\xfb\x1f";
// NAWS 80 x 25: the width byte is "P", which would start posting if it got through.
const std::string NawsSize = std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9);
const std::string Nop = "\xff\xf1";

class LineModes : public DoorProgramTest {
 protected:
  int listener = -1;
  int ptySlave = -1;
  // The pauses of the notices ten times as fast.
  std::vector<std::string> clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

  void SetUp() override {
    DoorProgramTest::SetUp();
    WriteDoorSetup(dir.path, visit);
  }

  void TearDown() override {
    if (listener >= 0) close(listener);
    if (ptySlave >= 0) close(ptySlave);
    DoorProgramTest::TearDown();
  }

  // Takes the door's connection on `listener`, pumping the door meanwhile.
  bool AcceptDoor() {
    long long deadline = NowMs() + 5000;
    while (NowMs() < deadline) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        AttachCaller(&door, fd);
        return true;
      }
      Pump(&door, 0);
    }
    return false;
  }

  // The door on an inherited socket; the test holds the other end.
  void StartOnSocketPair(const std::vector<std::string>& env) {
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
    StartDoorOnLine(&door, dir.path, "fd:" + std::to_string(InheritedFd), sv[1], InheritedFd, env);
    AttachCaller(&door, sv[0]);
  }

  void StartTelnet(bool telnet) {
    std::vector<std::string> env = clock;
    env.push_back(telnet ? "FOSSIL_TELNET=1" : "FOSSIL_TELNET=0");
    StartOnSocketPair(env);
  }

  // The introduction, Enter, the menu; Browse with no items and back.
  void IntroMenuAndBrowse() {
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
    SendCaller(&door, "b");
    ASSERT_TRUE(WaitCaller(&door, NoRecords)) << EmulatorText(door.caller);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
  }

  // The caller's side closes: the visit ends as on a lost carrier, promptly.
  void ExpectHangUpEndsVisit() {
    size_t sent = door.callerBytes.size();
    long long closed = NowMs();
    CloseLine(&door);
    EXPECT_TRUE(WaitConsole(&door, CarrierLost, 3000)) << EmulatorText(door.console);
    EXPECT_LT(NowMs() - closed, 1500);
    ASSERT_TRUE(WaitExit(&door, 5000));
    EXPECT_NE(0, door.exitStatus);
    EXPECT_EQ(sent, door.callerBytes.size());
  }

  std::string SavedName() {
    std::string items = ItemFileBytes();
    return items.size() >= 103 ? items.substr(45, 58) : items;
  }

  // Posts an ad whose name is typed as `typed`, with empty lines.
  void PostTyped(const std::string& typed) {
    SendCaller(&door, "p");
    ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: ")) << EmulatorText(door.caller);
    SendCaller(&door, typed + "\r");
    ASSERT_TRUE(WaitCaller(&door, " 1: ")) << EmulatorText(door.caller);
    SendCaller(&door, "x\r\r\r\r");
    ASSERT_TRUE(WaitCaller(&door, "Is this what you want saved (Y/n)? "));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
  }
};

TEST_F(LineModes, TcpLineConnectsAtStartAndCarriesTheVisit) {
  int port = ListenOnLoopback(&listener);
  ASSERT_NE(0, port);
  StartDoorOnLine(&door, dir.path, "tcp:127.0.0.1:" + std::to_string(port), -1, -1, clock);
  ASSERT_TRUE(AcceptDoor()) << door.errBytes;
  ASSERT_NO_FATAL_FAILURE(IntroMenuAndBrowse());
  ASSERT_NO_FATAL_FAILURE(ExpectHangUpEndsVisit());
  EXPECT_EQ("", door.stdoutBytes);  // the caller's bytes went to the socket only
}

TEST_F(LineModes, InheritedSocketCarriesTheVisit) {
  StartOnSocketPair(clock);
  ASSERT_NO_FATAL_FAILURE(IntroMenuAndBrowse());
  ASSERT_NO_FATAL_FAILURE(ExpectHangUpEndsVisit());
  EXPECT_EQ("", door.stdoutBytes);
}

TEST_F(LineModes, DeviceLineCarriesTheVisitUntilHangUp) {
  int master = -1;
  char name[256] = {};
  ASSERT_EQ(0, openpty(&master, &ptySlave, name, nullptr, nullptr));
  fcntl(ptySlave, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFD, FD_CLOEXEC);  // else the door holds the master and never sees a hang-up
  StartDoorOnLine(&door, dir.path, name, -1, -1, clock);
  AttachCaller(&door, master);
  ASSERT_NO_FATAL_FAILURE(IntroMenuAndBrowse());
  ASSERT_NO_FATAL_FAILURE(ExpectHangUpEndsVisit());
  EXPECT_EQ("", door.stdoutBytes);
}

TEST_F(LineModes, LineThatCannotOpenEndsWithTheAttentionNotice) {
  int port = FreeLoopbackPort();  // nobody listens there
  ASSERT_NE(0, port);
  struct Case {
    std::string spec, reason;
  } cases[] = {
      {"tcp:127.0.0.1:" + std::to_string(port), "Connection refused"},
      {"fd:250", "Bad file descriptor"},  // nothing inherited
      {dir.path + "/no-such-device", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    StartDoorOnLine(&door, dir.path, c.spec, -1, -1, clock);
    EXPECT_TRUE(WaitConsole(&door, "ATTENTION!")) << EmulatorText(door.console);
    EXPECT_TRUE(WaitConsole(&door, "There is no fossil driver present"));
    ASSERT_TRUE(WaitExit(&door, 5000));
    EXPECT_NE(0, door.exitStatus);
    EXPECT_NE(std::string::npos, door.errBytes.find(c.reason)) << door.errBytes;
    EXPECT_EQ("", door.stdoutBytes);
    Stop(&door);
  }
}

TEST_F(LineModes, TelnetLineOffersCharacterModeAndHidesCommands) {
  StartTelnet(true);
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  const std::string& wire = door.callerBytes;
  size_t intro = wire.find("\x1b[");
  ASSERT_NE(std::string::npos, intro);
  for (const std::string& offer : {WillEcho, WillSga, DoSga}) {
    SCOPED_TRACE(testing::PrintToString(offer));
    EXPECT_LT(wire.find(offer), intro) << testing::PrintToString(wire.substr(0, intro));
  }
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));

  // At the menu the caller's commands start nothing.
  SendCaller(&door, DoTtype + WillNaws + NawsSize + Nop);
  Pump(&door, 400);
  EXPECT_LT(door.exitStatus, 0) << "the door ended";
  EXPECT_EQ(std::string::npos, EmulatorText(door.caller).find("Name of Item"));
  EXPECT_TRUE(WaitCaller(&door, MenuFooter));

  // Inside a typed name they leave nothing behind.
  ASSERT_NO_FATAL_FAILURE(PostTyped("Bi" + Nop + "k" + NawsSize + DoTtype + "e"));
  EXPECT_EQ(Field("Bike", 58), SavedName());
}

TEST_F(LineModes, TelnetCompressionTheCallerStartsIsRefusedAndInflatesNothing) {
  const std::string Compress2 = "\x56";
  const std::string Sb = Iac + "\xfa", Se = Iac + "\xf0";
  // "q" as zlib compresses it: inflated, it would end the visit.
  const std::string deflatedQ("\x78\x9c\x2b\x04\x00\x00\x72\x00\x72", 9);
  StartTelnet(true);
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  size_t before = door.callerBytes.size();
  SendCaller(&door, Iac + "\xfb" + Compress2 + Iac + "\xfd" + Compress2);
  Pump(&door, 400);
  const std::string answers = door.callerBytes.substr(before);
  EXPECT_NE(std::string::npos, answers.find(Iac + "\xfe" + Compress2)) << "DONT COMPRESS2";
  EXPECT_NE(std::string::npos, answers.find(Iac + "\xfc" + Compress2)) << "WONT COMPRESS2";
  SendCaller(&door, Sb + Compress2 + Se + deflatedQ);
  Pump(&door, 400);
  EXPECT_LT(door.exitStatus, 0) << "the compressed q was obeyed";
  EXPECT_TRUE(WaitCaller(&door, MenuFooter));
  // Its subnegotiation's bytes are no keys, and what follows is typed as sent.
  ASSERT_NO_FATAL_FAILURE(PostTyped("Bi" + Sb + Compress2 + "xyz" + Se + "ke"));
  EXPECT_EQ(Field("Bike", 58), SavedName());
}

TEST_F(LineModes, RawLinePassesTelnetBytesAsKeys) {
  StartTelnet(false);
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  EXPECT_EQ(std::string::npos, door.callerBytes.find(Iac)) << "no telnet offers";
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  // Each byte of a subnegotiation is a key of its own: its letters and its
  // bytes 128-254 (250, 240) are typed CP437 characters, its 255s and control
  // codes are keys the door does not use and store nothing.
  ASSERT_NO_FATAL_FAILURE(
      PostTyped("Bi" + Iac + "\xfa\x18" + std::string(1, '\0') + "xy" + Iac + "\xf0ke"));
  EXPECT_EQ(Field("Bi\xfaxy\xf0ke", 58), SavedName());
}

TEST_F(LineModes, EnterIsOneKeyInEveryFormOnTelnetAndRawLines) {
  // Fast browse waits for any key after 20 and after 40 names: a second key
  // hidden in an Enter would go on past the second page.
  std::string items;
  for (int i = 1; i <= 45; ++i)
    items += ItemBytes("Owner", "06-14-1990", "Thing " + std::to_string(i));
  struct Case {
    bool telnet;
    std::string enter;
  } cases[] = {
      {true, std::string("\r\0", 2)},  {true, "\r\n"},  {true, "\r"},
      {false, std::string("\r\0", 2)}, {false, "\r\n"}, {false, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.enter) + (c.telnet ? " telnet" : " raw"));
    WriteItemFile(items);
    StartTelnet(c.telnet);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, c.enter);
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    SendCaller(&door, "f");
    ASSERT_TRUE(WaitCaller(&door, NextPage));
    ASSERT_TRUE(WaitCaller(&door, "20.  Thing 20"));
    SendCaller(&door, c.enter);
    EXPECT_TRUE(WaitCaller(&door, "40.  Thing 40")) << EmulatorText(door.caller);
    Pump(&door, 400);
    EXPECT_NE(std::string::npos, EmulatorText(door.caller).find(NextPage))
        << EmulatorText(door.caller);
    EXPECT_EQ(std::string::npos, EmulatorText(door.caller).find("45.  Thing 45"));
    Stop(&door);
  }
}

TEST_F(LineModes, Byte255IsDoubledOnlyOnATelnetLine) {
  struct Case {
    bool telnet;
    std::string onWire;
  } cases[] = {{true,
                "A\xff\xff"
                "B  "},
               {false,
                "A\xff"
                "B  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.telnet ? "telnet" : "raw");
    WriteItemFile(ItemBytes("Owner", "06-14-1990",
                            "A\xff"
                            "B"));
    StartTelnet(c.telnet);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    SendCaller(&door, "b");
    ASSERT_TRUE(WaitCaller(&door, "Enter the number to start at (Max = 1): "));
    SendCaller(&door, "1\r");
    ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: ")) << EmulatorText(door.caller);
    EXPECT_NE(std::string::npos, door.callerBytes.find(c.onWire))
        << testing::PrintToString(door.callerBytes);
    Stop(&door);
  }
}

TEST_F(LineModes, LocalVisitIsDrivenFromTheConsole) {
  visit.comPort = "COM0";
  WriteDoorSetup(dir.path, visit);
  StartDoor(&door, dir.path, clock);
  ASSERT_TRUE(WaitConsole(&door, PressEnter)) << EmulatorText(door.console);
  // There is no line: an Enter on standard input goes nowhere.
  SendCaller(&door, "\r");
  Pump(&door, 400);
  EXPECT_EQ(std::string::npos, EmulatorText(door.console).find(MenuFooter));
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
  SendConsole(&door, "b");
  ASSERT_TRUE(WaitConsole(&door, NoRecords)) << EmulatorText(door.console);
  ASSERT_TRUE(WaitConsole(&door, PressEnter));
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter)) << EmulatorText(door.console);
  SendConsole(&door, "q");
  ASSERT_TRUE(WaitExit(&door, 5000));
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ("", door.callerBytes);  // nothing on standard output
}

}  // namespace
