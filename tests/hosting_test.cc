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
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/fake/other_user_test.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");
const std::string WillEcho = "\xff\xfb\x01";
const std::string WillBinary = "\xff\xfb\x00";
const std::string DoBinary = "\xff\xfd\x00";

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
  void StartNode(const std::string& script, const std::vector<std::string>& args,
                 const std::string& cwd = ".") {
    std::vector<std::string> argStrings = {script};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (chdir(cwd.c_str()) != 0) _exit(127);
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
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0) << "nobody listens on " << port;
    AttachCaller(p, fd);
  }
  // Erases record 1, the caller's own ad, from the main menu.
  void EraseRecordOne(Program* p) {
    SendCaller(p, "e");
    ASSERT_TRUE(WaitCaller(p, "Enter the Record No. to Erase : ")) << EmulatorText(p->caller);
    SendCaller(p, "1\r");
    ASSERT_TRUE(WaitCaller(p, "Are you SURE you wish to Erase Record No. 1 (y/N)? "))
        << EmulatorText(p->caller);
    SendCaller(p, "y\r");
    ASSERT_TRUE(WaitCaller(p, MenuFooter)) << EmulatorText(p->caller);
  }
};

TEST_F(Hosting, Door32TelnetSocketHandedOverAsDescriptorThree) {
  WriteConfig("DOOR32", dir.path);
  WriteBytes(dir.path + "/door32.sys", Door32Bytes("2", "3"));
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
  // No FOSSIL_LINE, no FOSSIL_TELNET: the drop file says it all.
  StartDoorOnLine(&door, dir.path, "", sv[1], 3, Clock);
  AttachCaller(&door, sv[0]);
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&door));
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
  std::string items = ItemFileBytes();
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
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&door));
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&second));
  EXPECT_TRUE(WaitCaller(&second, "Welcome, Jane, to Nimbulon BBS's Trading Post."));
  ASSERT_NO_FATAL_FAILURE(PostAd(&door, "Lamp"));
  ASSERT_NO_FATAL_FAILURE(PostAd(&second, "Bike"));
  std::string items = ItemFileBytes();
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
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&door));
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
      {"swapola.cfg", "-n", "0"},  // nodes count from 1: DORINFO0.DEF is node 10's
      {"swapola.cfg", "-n", "abc"},
      {"swapola.cfg", "-d"},
      {"swapola.cfg", "-d", "/no/such"},
      {"swapola.cfg", "--drop-file", "chain.txt"},
      {"swapola.cfg", "--charset", "latin1"},
      {"swapola.cfg", "--keys", "utf-8"},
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
  // é and ß as a UTF-8 terminal sends them, an emoji CP437 lacks and bytes
  // that are no UTF-8 (both dropped).
  ASSERT_NO_FATAL_FAILURE(PostAd(&door, "Caf\xc3\xa9 \xc3\x9f\xf0\x9f\x98\x80!\xc3(\x80x"));
  std::string items = ItemFileBytes();
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Caf\x82 \xe1!(x", ItemNameWidth), items.substr(45, ItemNameWidth));
  // The caller saw the review's letters come back as UTF-8.
  EXPECT_NE(std::string::npos, door.callerBytes.find("Caf\xc3\xa9 \xc3\x9f!(x"));
}

TEST_F(Hosting, TelnetNodeRecipeRunsAsWritten) {
  int port = FreeLoopbackPort();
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
  const std::string prefix = dir.path + "/a prefix", data = dir.path + "/data files";
  ASSERT_TRUE(InstallInto(prefix));
  const std::string node = prefix + "/share/doc/swapola/examples/swapola-telnet-node";
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  StartNode(node, {"-u", "Jane Doe", std::to_string(port), data});
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    Program caller;  // one connection
    ASSERT_NO_FATAL_FAILURE(Call(&caller, port));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(&caller));
    EXPECT_NE(std::string::npos,
              EmulatorText(caller.caller).find("Welcome, Jane, to Telnet Node's Trading Post."));
    if (call == 1) {
      ASSERT_NO_FATAL_FAILURE(PostAd(&caller, "Lamp"));
      std::string items = ReadBytes(data + "/Swapola.Dat");
      ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
      EXPECT_EQ(Field("Jane Doe", 35), items.substr(0, 35));
    } else {
      ASSERT_NO_FATAL_FAILURE(EraseRecordOne(&caller));
      EXPECT_EQ("", ReadBytes(data + "/Swapola.Dat"));
    }
    SendCaller(&caller, "q");
    EXPECT_TRUE(WaitCaller(&caller, " Returning to Telnet Node ....."));
    Stop(&caller);
  }
}

// The value of `key` in the unit file `unit`, from its last "KEY=value" line.
std::string UnitValue(const std::string& unit, const std::string& key) {
  std::string value;
  std::istringstream in(unit);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
  }
  return value;
}

// The words of a command line as systemd reads them: a word in double quotes
// keeps its blanks.
std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      size_t end = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? line.size() : end + 1;
    } else {
      size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

// The installed socket unit and service, read by systemd and run by the
// socket-activation protocol as systemd runs them: a listener that starts the
// service's command for each connection, the connection its standard input
// and output.
TEST_F(Hosting, SocketUnitGivesEachOfTwoCallersANodeOfTheirOwn) {
  const std::string activate = "/usr/bin/systemd-socket-activate";
  if (access(activate.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "systemd-socket-activate is not installed (Debian package systemd)";
  }
  const std::string prefix = dir.path + "/a prefix", data = dir.path + "/door folder";
  ASSERT_TRUE(InstallInto(prefix));
  const std::string units = prefix + "/lib/systemd/system";
  const std::string socket = ReadBytes(units + "/swapola-telnet.socket");
  const std::string service = ReadBytes(units + "/swapola-telnet@.service");
  // Nothing in either that systemd would refuse or ignore.
  PipedRun verify = RunShell("SYSTEMD_UNIT_PATH=" + Quoted(units + ":") +
                             " systemd-analyze verify --man=no swapola-telnet.socket"
                             " swapola-telnet@1.service 2>&1");
  EXPECT_EQ(0, verify.status);
  EXPECT_EQ("", verify.out);
  EXPECT_EQ("yes", UnitValue(socket, "Accept"));
  EXPECT_EQ("socket", UnitValue(service, "StandardInput"));
  EXPECT_EQ("socket", UnitValue(service, "StandardOutput"));
  EXPECT_EQ("journal", UnitValue(service, "StandardError"));
  EXPECT_EQ("bbs", UnitValue(service, "User"));
  EXPECT_EQ("yes", UnitValue(service, "NoNewPrivileges"));
  EXPECT_EQ("strict", UnitValue(service, "ProtectSystem"));
  EXPECT_EQ("yes", UnitValue(service, "PrivateTmp"));
  const std::string folder = UnitValue(service, "WorkingDirectory");
  EXPECT_EQ(folder, UnitValue(service, "ReadWritePaths"));
  EXPECT_EQ("/var/lib/" + UnitValue(service, "StateDirectory"), folder);
  std::vector<std::string> command = CommandWords(UnitValue(service, "ExecStart"));
  ASSERT_FALSE(command.empty());
  EXPECT_EQ(prefix + "/libexec/swapola/swapola-node", command[0]);

  // The door folder is the test's, the port one nobody listens on.
  ASSERT_EQ(0, mkdir(data.c_str(), 0755));
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::vector<std::string> args = {"--accept", "--inetd",
                                   "-l",       "127.0.0.1:" + std::to_string(port),
                                   "-E",       "FOSSIL_LOG=" + data + "/door.log"};
  args.insert(args.end(), command.begin(), command.end());
  StartNode(activate, args, data);
  Program first, second;
  ASSERT_NO_FATAL_FAILURE(Call(&first, port));
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&first));
  ASSERT_NO_FATAL_FAILURE(Call(&second, port));
  ASSERT_NO_FATAL_FAILURE(ToMainMenu(&second));
  EXPECT_NE(std::string::npos, first.callerBytes.find(WillEcho)) << "telnet on the connection";
  ASSERT_NO_FATAL_FAILURE(PostAd(&first, "Lamp"));
  // The second caller, at once, sees the first one's ad.
  SendCaller(&second, "b");
  ASSERT_TRUE(WaitCaller(&second, "Enter the number to start at (Max = 1): "))
      << EmulatorText(second.caller);
  SendCaller(&second, "1\r");
  ASSERT_TRUE(WaitCaller(&second, "Lamp")) << EmulatorText(second.caller);
  for (Program* p : {&first, &second}) {
    SendCaller(p, p == &second ? "qq" : "q");
    EXPECT_TRUE(WaitCaller(p, " Returning to Telnet Node .....")) << EmulatorText(p->caller);
  }
  // Each its own node, with its own drop file.
  std::string log = ReadBytes(data + "/door.log");
  for (const char* node : {"1", "2"}) {
    SCOPED_TRACE(node);
    EXPECT_NE(std::string::npos,
              ReadBytes(data + "/nodes/" + node + "/DORINFO1.DEF").find("Guest"));
    EXPECT_NE(std::string::npos, log.find(std::string(" node ") + node + " swapola[")) << log;
  }
  Stop(&first);
  Stop(&second);
}

// An SSH node as the installed recipe makes one: sshd of the test's own on a
// loopback port, with a throwaway host key, its sshd_config Debian's shape
// (the recipe included at its top, as from /etc/ssh/sshd_config.d/). Its one
// account is the guest bbs, who logs in with a throwaway key. Without root
// sshd can serve only the user it runs as, so it runs as nobody when the test
// runs as root (else as the test's own user) and bbs is that user, with a
// home and /bin/sh, in a passwd file of the test's that nss_wrapper shows
// sshd alone: the machine's own accounts are not changed.
class SshNode : public Hosting {
 protected:
  std::string prefix, data, server, client;  // the install, the door folder, sshd's, ssh's
  int port = 0;
  Program sshd;

  void SetUp() override {
    Hosting::SetUp();
    if (access(Sshd, X_OK) != 0) {
      GTEST_SKIP() << "sshd cannot run: not installed (Debian package openssh-server)";
    }
    std::string nssWrapper = RunShell("ls /usr/lib/*/libnss_wrapper.so 2>/dev/null").out;
    nssWrapper = nssWrapper.substr(0, nssWrapper.find('\n'));
    if (nssWrapper.empty()) {
      GTEST_SKIP() << "no guest account for sshd: nss_wrapper is not installed (Debian package "
                      "libnss-wrapper)";
    }
    int uid = geteuid() == 0 ? NobodyId : static_cast<int>(getuid());
    int gid = geteuid() == 0 ? NobodyId : static_cast<int>(getgid());
    // sshd as nobody reaches into the test's folder, and no further.
    ASSERT_EQ(0, chmod(dir.path.c_str(), 0711));
    prefix = dir.path + "/a prefix";
    data = dir.path + "/door";
    server = dir.path + "/sshd";
    client = dir.path + "/ssh";
    ASSERT_TRUE(InstallInto(prefix));
    for (const std::string& d : {data, server, server + "/home", client}) {
      ASSERT_EQ(0, mkdir(d.c_str(), 0755)) << d;
    }
    ASSERT_EQ(0, RunShell("ssh-keygen -q -t ed25519 -N '' -f " + Quoted(server + "/host_key") +
                          " && ssh-keygen -q -t ed25519 -N '' -f " + Quoted(client + "/key"))
                     .status);
    WriteBytes(server + "/authorized_keys", ReadBytes(client + "/key.pub"));
    port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    WriteBytes(client + "/known_hosts",
               "[127.0.0.1]:" + std::to_string(port) + " " + ReadBytes(server + "/host_key.pub"));
    std::string ids = std::to_string(uid) + ":" + std::to_string(gid);
    WriteBytes(server + "/passwd", "bbs:x:" + ids + ":Guest:" + server + "/home:/bin/sh\n");
    WriteBytes(server + "/group", "bbs:x:" + std::to_string(gid) + ":\n");
    // The recipe as installed, serving the test's door folder.
    std::string recipe = ReadBytes(prefix + "/share/doc/swapola/examples/swapola-sshd.conf");
    size_t at = recipe.find("/var/lib/swapola");
    ASSERT_NE(std::string::npos, at) << recipe;
    recipe.replace(at, 16, data);
    WriteBytes(server + "/swapola.conf", recipe);
    WriteBytes(server + "/sshd_config",
               "Include " + server +
                   "/swapola.conf\n"
                   "Port " +
                   std::to_string(port) +
                   "\nListenAddress 127.0.0.1\n"
                   "HostKey " +
                   server +
                   "/host_key\nPidFile none\nUsePAM no\nStrictModes no\n"
                   "AuthorizedKeysFile " +
                   server +
                   "/authorized_keys\n"
                   "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                   "Subsystem sftp internal-sftp\n");
    ASSERT_EQ(0, chmod((server + "/host_key").c_str(), 0600));
    if (geteuid() == 0) {
      ASSERT_EQ(0, RunShell("chown -R " + ids + " " + Quoted(server) + " " + Quoted(data)).status);
    }
    std::vector<std::string> env = {"LD_PRELOAD=" + nssWrapper,
                                    "NSS_WRAPPER_PASSWD=" + server + "/passwd",
                                    "NSS_WRAPPER_GROUP=" + server + "/group"};
    std::vector<std::string> argv = {Sshd, "-D", "-e", "-f", server + "/sshd_config"};
    if (geteuid() == 0) ProgramsRunAs(uid, gid, -1);
    StartAsHost(&sshd, server, argv, env, false);
    ProgramsRunAs(-1, -1, -1);
    int probe = ConnectLoopback(port);
    ASSERT_GE(probe, 0) << SshdLog();
    close(probe);
  }
  void TearDown() override {
    Stop(&sshd);
    Hosting::TearDown();
  }
  std::string SshdLog() {
    Pump(&sshd, 0);
    return EndReport(sshd) + sshd.errBytes;
  }
  // ssh's options for the guest's login to the node, before the host.
  std::vector<std::string> SshOptions(const char* program) {
    return {program,
            "-F",
            "/dev/null",
            "-i",
            client + "/key",
            "-o",
            "IdentitiesOnly=yes",
            "-o",
            "UserKnownHostsFile=" + client + "/known_hosts",
            "-o",
            "StrictHostKeyChecking=yes",
            "-o",
            "BatchMode=yes",
            "-o",
            "LogLevel=ERROR"};
  }
  std::vector<std::string> ClientEnv() { return {"HOME=" + client, "PATH=/usr/bin:/bin"}; }
  static constexpr const char* Sshd = "/usr/sbin/sshd";
};

TEST_F(SshNode, GuestPostsAndErasesTheirOwnAdAndReachesNothingElse) {
  // A caller who asks for a shell command gets the door, on a terminal.
  std::vector<std::string> argv = SshOptions("/usr/bin/ssh");
  for (const char* a : {"-t", "-p", "", "bbs@127.0.0.1", "echo", "SHELL$((6*7))"})
    argv.push_back(a);
  argv[argv.size() - 4] = std::to_string(port);
  StartAsHost(&door, client, argv, ClientEnv(), true);
  ASSERT_TRUE(WaitCaller(&door, PressEnter, 15000)) << EmulatorText(door.caller) << SshdLog();
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, "Welcome, Guest, to Telnet Node's Trading Post."))
      << EmulatorText(door.caller);
  ASSERT_TRUE(WaitCaller(&door, MenuFooter));
  ASSERT_NO_FATAL_FAILURE(PostAd(&door, "Lamp"));
  std::string items = ReadBytes(data + "/" + ItemFileName);
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize), items.size());
  EXPECT_EQ(Field("Guest Caller", NameWidth), items.substr(0, NameWidth));
  ASSERT_NO_FATAL_FAILURE(EraseRecordOne(&door));
  EXPECT_EQ("", ReadBytes(data + "/" + ItemFileName));
  // F5 from the caller's side is no key of the door's: it does what a key the
  // menu does not use does, and the next key is the menu's again.
  Pump(&door, 500);
  std::string unused[2];
  for (int i = 0; i < 2; ++i) {
    size_t shown = door.callerBytes.size();
    SendCaller(&door, i == 0 ? "z" : "\x1b[15~");
    Pump(&door, 1000);
    unused[i] = door.callerBytes.substr(shown);
  }
  EXPECT_EQ(unused[0], unused[1]);
  SendCaller(&door, "q");
  EXPECT_TRUE(WaitCaller(&door, " Returning to Telnet Node ....."));
  ASSERT_TRUE(WaitExit(&door, 15000));
  EXPECT_EQ(0, door.exitStatus);
  EXPECT_EQ(std::string::npos, door.callerBytes.find("SHELL42"));
  // The node's drop file is in the door's folder; the guest's home is untouched.
  EXPECT_TRUE(FileThere(data + "/nodes/1/DORINFO1.DEF"));
  EXPECT_TRUE(std::filesystem::is_empty(server + "/home"));
}

TEST_F(SshNode, NoFileCopyNoForwardingAndNoCommand) {
  const std::string target = std::to_string(port);
  const std::string copied = client + "/copied";
  int listener = -1;
  int other = ListenOnLoopback(&listener);
  ASSERT_GT(other, 0);
  struct Row {
    const char* name;
    std::vector<std::string> argv;
  } rows[] = {
      {"scp over sftp", SshOptions("/usr/bin/scp")},
      {"scp of old", SshOptions("/usr/bin/scp")},
      {"a forwarded connection", SshOptions("/usr/bin/ssh")},
      {"a command without a terminal", SshOptions("/usr/bin/ssh")},
  };
  rows[0].argv.insert(rows[0].argv.end(), {"-P", target, "bbs@127.0.0.1:/etc/passwd", copied});
  rows[1].argv.insert(rows[1].argv.end(),
                      {"-O", "-P", target, "bbs@127.0.0.1:/etc/passwd", copied});
  rows[2].argv.insert(rows[2].argv.end(),
                      {"-p", target, "-W", "127.0.0.1:" + std::to_string(other), "bbs@127.0.0.1"});
  rows[3].argv.insert(rows[3].argv.end(),
                      {"-T", "-p", target, "bbs@127.0.0.1", "cat", "/etc/passwd"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartAsHost(&door, client, r.argv, ClientEnv(), false);
    // The client gives up on what it gets, the door's screens, and ends.
    ASSERT_TRUE(WaitExit(&door, 20000)) << door.stdoutBytes << door.errBytes;
    EXPECT_NE(0, door.exitStatus);
    Stop(&door);
    EXPECT_FALSE(FileThere(copied));
    EXPECT_EQ(std::string::npos, door.stdoutBytes.find("root:x:0:0")) << door.stdoutBytes;
  }
  pollfd pending{listener, POLLIN, 0};
  EXPECT_EQ(0, poll(&pending, 1, 0)) << "a connection was forwarded";
  close(listener);
}

}  // namespace
