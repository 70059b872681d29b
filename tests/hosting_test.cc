// The door under today's BBS software: DOOR32.SYS with the caller's socket
// handed over, one configuration for several nodes (-d, -n), callers on UTF-8
// terminals, and the hosting guide's recipes run as written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");
const std::string WillEcho = "\xff\xfb\x01";
const std::string WillBinary = "\xff\xfb\x00";
const std::string DoBinary = "\xff\xfd\x00";

// A port nobody listens on now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

int Connect(int port) {
  for (int tries = 0; tries < 100; ++tries) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    close(fd);
    usleep(50000);
  }
  return -1;
}

class Hosting : public DoorProgramTest {
 protected:
  // The configuration with drop-file type `type` and drop files in `dropDir`.
  void WriteConfig(const std::string& type, const std::string& dropDir) {
    WriteBytes(dir.path + "/swapola.cfg",
               DosLines({dropDir, "Nimbulon BBS", "", "Sam Sysop", "", type}));
  }
  // Starts the telnet node `script` with `args` in a session of its own, as
  // door.pid, so that Stop ends it and every connection it started. The
  // folders of its calls go in the test's: the listener is killed, its
  // clean-up never runs.
  void StartNode(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argStrings = {script};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      setenv("SWAPOLA", SWAPOLA_BIN, 1);
      setenv("TMPDIR", dir.path.c_str(), 1);
      execv(script.c_str(), argv.data());
      _exit(127);
    }
    door.pid = pid;
  }
  // Calls the node on `port` as the caller of `p`.
  void Call(Program* p, int port) {
    EmulatorOpen(&p->caller, true);
    EmulatorOpen(&p->console, false);
    int fd = Connect(port);
    ASSERT_GE(fd, 0) << "nobody listens on " << port;
    AttachCaller(p, fd);
  }
  void ToMenu(Program* p) {
    ASSERT_TRUE(WaitCaller(p, PressEnter)) << EmulatorText(p->caller);
    SendCaller(p, "\r");
    ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
  }
  // Posts an ad named `typed` with four empty lines, from the main menu.
  void Post(Program* p, const std::string& typed) {
    SendCaller(p, "p");
    ASSERT_TRUE(WaitCaller(p, "Name of Item [58]: ")) << EmulatorText(p->caller);
    SendCaller(p, typed + "\r\r\r\r\r");
    ASSERT_TRUE(WaitCaller(p, "(Y/n)? ")) << EmulatorText(p->caller);
    SendCaller(p, "y");
    ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
  }
  std::string Items() { return ReadBytes(dir.path + "/" + ItemFileName); }
};

TEST_F(Hosting, Door32TelnetSocketHandedOverAsDescriptorThree) {
  WriteConfig("DOOR32", dir.path);
  WriteBytes(dir.path + "/door32.sys", Door32Bytes("2", "3"));
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
  // No FOSSIL_LINE, no FOSSIL_TELNET: the drop file says it all.
  StartDoorOnLine(&door, dir.path, "", sv[1], 3, Clock);
  AttachCaller(&door, sv[0]);
  ASSERT_NO_FATAL_FAILURE(ToMenu(&door));
  // The driver speaks telnet on it: character mode offered, 8 bits asked for.
  EXPECT_NE(std::string::npos, door.callerBytes.find(WillEcho));
  EXPECT_NE(std::string::npos, door.callerBytes.find(WillBinary));
  EXPECT_NE(std::string::npos, door.callerBytes.find(DoBinary));
  EXPECT_NE(std::string::npos, door.callerBytes.find("\x1b[0;1;33"));  // ANSI, from line 10
  ASSERT_TRUE(WaitConsole(&door, " Jane Doe")) << EmulatorText(door.console);
  EXPECT_EQ(0u, EmulatorRow(door.console, 25).find(" Time left: 45"));
  // Enter as CR NUL, a telnet command between the letters: neither is a key.
  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  SendCaller(&door, std::string("Bi\xff\xf1ke\r\0\r\0\r\0\r\0\r\0", 15));
  ASSERT_TRUE(WaitCaller(&door, "(Y/n)? ")) << EmulatorText(door.caller);
  SendCaller(&door, "y");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  std::string items = Items();
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Jane Doe", NameWidth), items.substr(0, NameWidth));
  EXPECT_EQ(Field("Bike", ItemNameWidth), items.substr(45, ItemNameWidth));
  SendCaller(&door, "q");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
}

TEST_F(Hosting, Door32CommTypeZeroIsALocalVisit) {
  WriteConfig("door32", dir.path);  // the type word in any case
  WriteBytes(dir.path + "/DOOR32.SYS", Door32Bytes("0", "0"));
  StartDoor(&door, dir.path, Clock);
  ASSERT_TRUE(WaitConsole(&door, PressEnter)) << EmulatorText(door.console);
  EXPECT_NE(std::string::npos, EmulatorRow(door.console, 24).find("     Local"));
  SendConsole(&door, "\r");
  ASSERT_TRUE(WaitConsole(&door, MenuFooter));
  SendConsole(&door, "q");
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ("", door.callerBytes);
}

TEST_F(Hosting, Door32BadLineOrFileEndsWithANoticeAndWritesToNoDescriptor) {
  // A descriptor 3 the door was given, but no line: a file opened for writing.
  const std::string victim = dir.path + "/victim.txt";
  struct Row {
    const char* name;
    std::string door32;  // "" for none
    bool giveFile;
    const char* notice;
  } rows[] = {
      {"handle not open", Door32Bytes("2", "9"), false, "9 is not an open descriptor"},
      {"handle a file", Door32Bytes("2", "3"), true, "3 is neither a socket nor a terminal"},
      {"handle not a number", Door32Bytes("1", "three"), true, "line 2 is no handle"},
      {"no DOOR32.SYS", "", true, "DOOR32.SYS: No such file or directory"},
      {"ten lines", DosLines({"2", "3", "38400", "BBS", "7", "JANE DOE", "jd", "30", "45", "1"}),
       true, "fewer than 11 lines"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteConfig("DOOR32", dir.path);
    std::remove((dir.path + "/door32.sys").c_str());
    std::remove((dir.path + "/DORINFO1.DEF").c_str());
    if (!r.door32.empty()) WriteBytes(dir.path + "/door32.sys", r.door32);
    WriteBytes(victim, "keep me");
    int fd = r.giveFile ? open(victim.c_str(), O_RDWR | O_CLOEXEC) : -1;
    StartDoorOnLine(&door, dir.path, "", fd, r.giveFile ? 3 : -1, Clock);
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(1, door.exitStatus);
    EXPECT_NE(std::string::npos, EmulatorText(door.console).find(r.notice))
        << EmulatorText(door.console);
    EXPECT_EQ("keep me", ReadBytes(victim));
    EXPECT_EQ("", door.stdoutBytes);
    // A drop file that cannot be read converts into nothing.
    if (r.door32.size() < 40) {
      EXPECT_FALSE(FileThere(dir.path + "/DORINFO1.DEF"));
    }
    Stop(&door);
  }
}

TEST_F(Hosting, TwoNodesShareOneConfigurationAndOneDataDirectory) {
  // Configuration line 1 names no real directory: -d gives each node its own.
  WriteConfig("DORINFO", "/no/such/place");
  Visit jane;
  jane.callerFirst = "JANE";
  jane.callerLast = "DOE";
  for (const char* node : {"node1", "node2"}) {
    std::filesystem::create_directory(dir.path + "/" + node);
  }
  WriteDoorSetup(dir.path + "/node1", visit);
  WriteDoorSetup(dir.path + "/node2", jane);
  WriteConfig("DORINFO", "/no/such/place");
  Program second;
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "-d", dir.path + "/node1"}, Clock);
  StartDoorWithArgs(&second, dir.path, {"swapola.cfg", "-d", dir.path + "/node2"}, Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu(&door));
  ASSERT_NO_FATAL_FAILURE(ToMenu(&second));
  EXPECT_TRUE(WaitCaller(&second, "Welcome, Jane, to Nimbulon BBS's Trading Post."));
  ASSERT_NO_FATAL_FAILURE(Post(&door, "Lamp"));
  ASSERT_NO_FATAL_FAILURE(Post(&second, "Bike"));
  std::string items = Items();
  ASSERT_EQ(2u * ItemRecordSize, items.size());
  EXPECT_EQ(Field("John Smith", NameWidth) + "01-15-1991" + Field("Lamp", ItemNameWidth),
            items.substr(0, NameWidth + DateWidth + ItemNameWidth));
  EXPECT_EQ(Field("Jane Doe", NameWidth), items.substr(ItemRecordSize, NameWidth));
  SendCaller(&second, "q");
  EXPECT_TRUE(WaitExit(&second));
  Stop(&second);
}

TEST_F(Hosting, NodeNumberReadsItsOwnDorinfoAndNoOther) {
  WriteConfig("DORINFO", dir.path);
  WriteDoorSetup(dir.path, visit);  // DORINFO1.DEF: John Smith
  WriteConfig("DORINFO", dir.path);
  Visit jane;
  jane.callerFirst = "JANE";
  jane.callerLast = "DOE";
  std::filesystem::create_directory(dir.path + "/two");
  WriteDoorSetup(dir.path + "/two", jane);
  std::filesystem::rename(dir.path + "/two/DORINFO1.DEF", dir.path + "/DORINFO2.DEF");
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "-n", "2"}, Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu(&door));
  EXPECT_TRUE(WaitCaller(&door, "Welcome, Jane, to Nimbulon BBS's Trading Post."));
  SendCaller(&door, "q");
  ASSERT_TRUE(WaitExit(&door));
  Stop(&door);
  // Node 3 has none: no falling back to node 1's caller.
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "-n", "3"}, Clock);
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(1, door.exitStatus);
  // The notice stood on the console for its three seconds, then was cleared.
  EXPECT_NE(std::string::npos,
            door.consoleBytes.find("Could not find Dorinfo3.def.  Exiting back to BBS!"));
  EXPECT_EQ("", door.callerBytes);
}

TEST_F(Hosting, BadOptionsGiveTheUsageAndTouchNothing) {
  WriteDoorSetup(dir.path, visit);
  const std::vector<std::vector<std::string>> rows = {
      {"swapola.cfg", "-x"},
      {"swapola.cfg", "-n", "-1"},
      {"swapola.cfg", "-n", "abc"},
      {"swapola.cfg", "-d"},
      {"swapola.cfg", "-d", "/no/such"},
      {"swapola.cfg", "--drop-file", "chain.txt"},
      {"swapola.cfg", "--charset", "latin1"},
      {"swapola.cfg", "--telnet", "yes"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.back());
    StartDoorWithArgs(&door, dir.path, args, Clock);
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(2, door.exitStatus);
    EXPECT_NE(std::string::npos, door.errBytes.find("Usage: swapola CONFIGFILE [-d DIR] [-n N]"));
    EXPECT_EQ("", door.callerBytes);
    EXPECT_EQ("", door.consoleBytes);
    EXPECT_FALSE(FileThere(dir.path + "/" + ItemFileName));
    Stop(&door);
  }
}

TEST_F(Hosting, Utf8CallerSeesBoxesAndTypesLetters) {
  Start(Plus(Clock, {"FOSSIL_CHARSET=utf-8"}));
  ASSERT_TRUE(WaitCaller(&door, "to continue.")) << EmulatorText(door.caller);
  // What the caller got is UTF-8: shown by a UTF-8 terminal, the boxes stand.
  Emulator utf8;
  EmulatorOpen(&utf8, false);
  EmulatorFeed(&utf8, door.callerBytes);
  std::string top = std::string(12, ' ') + "╔";
  for (int i = 0; i < 55; ++i) top += "═";
  top += "╗" + std::string(11, ' ');
  EXPECT_EQ(top, EmulatorRow(utf8, 2));
  EXPECT_EQ(std::string::npos, door.callerBytes.find('\xcd'));  // no CP437 byte went out raw
  EmulatorClose(&utf8);
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  // é and ß as a UTF-8 terminal sends them, an emoji CP437 lacks (dropped),
  // bytes that are no UTF-8 (each the CP437 character it is).
  ASSERT_NO_FATAL_FAILURE(Post(&door, "Caf\xc3\xa9 \xc3\x9f\xf0\x9f\x98\x80!\xc3(\x80x"));
  std::string items = Items();
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Caf\x82 \xe1!\xc3(\x80x", ItemNameWidth), items.substr(45, ItemNameWidth));
  // The caller saw the review's letters come back as UTF-8: ├ and Ç too.
  EXPECT_NE(std::string::npos,
            door.callerBytes.find("Caf\xc3\xa9 \xc3\x9f!\xe2\x94\x9c(\xc3\x87x"));
}

TEST_F(Hosting, TelnetNodeRecipeRunsAsWritten) {
  int port = FreePort();
  ASSERT_GT(port, 0);
  StartNode(std::string(SOURCE_DIR) + "/scripts/telnet-node.sh", {std::to_string(port), dir.path});
  ASSERT_NO_FATAL_FAILURE(Call(&door, port));
  ASSERT_TRUE(WaitCaller(&door, PressEnter, 15000)) << EmulatorText(door.caller);
  EXPECT_NE(std::string::npos, door.callerBytes.find(WillEcho));
  SendCaller(&door, "\r\n");
  ASSERT_TRUE(WaitCaller(&door, "Welcome, Guest, to Telnet Node's Trading Post."))
      << EmulatorText(door.caller);
  SendCaller(&door, "q");
  EXPECT_TRUE(WaitCaller(&door, " Returning to Telnet Node ....."));
}

// Installed as it is, from a folder with a blank, serving data files in
// another: the same guest on every call, who finds and erases their own ad.
TEST_F(Hosting, TelnetNodeGuestErasesTheirOwnAdOnASecondCall) {
  const std::string scripts = dir.path + "/node scripts", data = dir.path + "/data files";
  ASSERT_EQ(0, mkdir(scripts.c_str(), 0755));
  const std::string node = scripts + "/swapola-telnet-node";
  WriteBytes(node, ReadBytes(std::string(SOURCE_DIR) + "/scripts/telnet-node.sh"));
  ASSERT_EQ(0, chmod(node.c_str(), 0755));
  int port = FreePort();
  ASSERT_GT(port, 0);
  StartNode(node, {"-u", "Jane Doe", std::to_string(port), data});
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    Program caller;  // one connection
    ASSERT_NO_FATAL_FAILURE(Call(&caller, port));
    ASSERT_NO_FATAL_FAILURE(ToMenu(&caller));
    EXPECT_NE(std::string::npos,
              EmulatorText(caller.caller).find("Welcome, Jane, to Telnet Node's Trading Post."));
    if (call == 1) {
      ASSERT_NO_FATAL_FAILURE(Post(&caller, "Lamp"));
      std::string items = ReadBytes(data + "/Swapola.Dat");
      ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
      EXPECT_EQ(Field("Jane Doe", 35), items.substr(0, 35));
    } else {
      SendCaller(&caller, "e");
      ASSERT_TRUE(WaitCaller(&caller, "Enter the Record No. to Erase : "));
      SendCaller(&caller, "1\r");
      ASSERT_TRUE(WaitCaller(&caller, "Are you SURE you wish to Erase Record No. 1 (y/N)? "))
          << EmulatorText(caller.caller);
      SendCaller(&caller, "y\r");
      ASSERT_TRUE(WaitCaller(&caller, MenuFooter));
      EXPECT_EQ("", ReadBytes(data + "/Swapola.Dat"));
    }
    SendCaller(&caller, "q");
    EXPECT_TRUE(WaitCaller(&caller, " Returning to Telnet Node ....."));
    Stop(&caller);
  }
}

}  // namespace
