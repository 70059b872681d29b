// The hosting guide's recipes in the shapes real hosts start the door in: a
// pty door with DOOR32.SYS of handle -1, numbered nodes past 9, one
// configuration for every drop file, settings given only as options (an
// environment the host replaced), callers by their handle, Magicka's wrapper
// with its appended node and socket, ENiGMA's entry through a model of what
// ENiGMA does to the door's output, the caller's character set found by
// asking, and the log file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");
const std::string Iac = "\xff";
const std::string AskCursor = "\x1b[6n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// DOOR32.SYS as ENiGMA writes it for a pty door: comm type 2, handle -1,
// minutes left 546, the node on line 11.
std::string Door32(const std::string& commType, const std::string& handle, int node) {
  return Lines({commType, handle, "38400", "ENiGMA 0.5", "7", "JANE DOE", "jd", "30", "546", "1",
                std::to_string(node)});
}

// The DORINFO lines of `v`.
std::string Dorinfo(const Visit& v) {
  return Lines({v.bbsName, "Sam", "Sysop", v.comPort, v.baud, "0", v.callerFirst, v.callerLast,
                v.city, v.graphics, v.security, v.minutes});
}

class Hosts : public DoorProgramTest {
 protected:
  // One configuration for every node and drop file: its line 6 names none
  // of those the tests use, and line 1 no real directory.
  void SetUp() override {
    DoorProgramTest::SetUp();
    WriteBytes(dir.path + "/swapola.cfg",
               Lines({"/no/such/place", "Nimbulon BBS", "", "Sam Sysop", "", "DORINFO"}));
  }
  std::string NodeDir(int node) {
    std::string d = dir.path + "/drop/node" + std::to_string(node);
    std::filesystem::create_directories(d);
    return d;
  }
  void Quit() {
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door)) << EmulatorText(door.caller);
    EXPECT_EQ(0, door.exitStatus) << door.errBytes;
  }
};

TEST_F(Hosts, PtyDoorWithDoor32OfHandleMinusOneAndNoEnvironment) {
  // ENiGMA's io: stdio: the caller's line is the pty on standard input and
  // output, telnet done by the host; the door's environment holds nothing.
  std::string drop = NodeDir(3) + "/DOOR32.SYS";
  WriteBytes(drop, Door32("2", "-1", 3));
  // The hosting guide's arguments: ENiGMA passes keys as typed, UTF-8 or CP437.
  StartAsHost(&door, dir.path,
              {SWAPOLA_BIN, "swapola.cfg", "--drop-file", drop, "-n", "3", "--keys", "either"}, {},
              true);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  EXPECT_TRUE(WaitCaller(&door, "Welcome, Jane, to Nimbulon BBS's Trading Post."));
  EXPECT_EQ(std::string::npos, door.callerBytes.find(Iac)) << "no telnet on the host's pty";
  ASSERT_NO_FATAL_FAILURE(PostAd(&door, "Lamp caf\xc3\xa9 caf\x82"));
  EXPECT_EQ(Field("Jane Doe", NameWidth), ItemFileBytes().substr(0, NameWidth));
  EXPECT_EQ(Field("Lamp caf\x82 caf\x82", ItemNameWidth),
            ItemFileBytes().substr(45, ItemNameWidth));
  ASSERT_NO_FATAL_FAILURE(Quit());
  // Converted beside the drop file, for the node given.
  EXPECT_TRUE(FileThere(NodeDir(3) + "/DORINFO3.DEF"));
}

// Callers known on the board by a handle are that handle with --name
// handle, whichever drop file the host writes: DOOR32.SYS's line 7 (ENiGMA
// puts the real name on line 6), DOOR.SYS's line 36. A message addressed to
// the handle is theirs, and so is the ad they post.
TEST_F(Hosts, NameHandleIsTheCallerByTheirHandleInEitherDropFile) {
  std::string doorSys = DoorSysBytes();
  for (int n = 32; n < 36; ++n) doorSys += "\r\n";
  doorSys += "zed\r\n";
  struct Row {
    const char* file;
    std::string bytes;
  } rows[] = {
      {"DOOR32.SYS",
       Lines({"2", "-1", "38400", "ENiGMA 0.5", "7", "JANE DOE", "zed", "30", "546", "1", "3"})},
      {"DOOR.SYS", doorSys},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    std::filesystem::remove_all(dir.path + "/drop");
    std::string drop = NodeDir(3) + "/" + r.file;
    WriteBytes(drop, r.bytes);
    WriteBytes(dir.path + "/" + MessageFileName,
               MessageBytes("01-14-1991", "alice", "zed", "For zed", {"Hi"}));
    std::remove((dir.path + "/" + ItemFileName).c_str());
    StartAsHost(&door, dir.path,
                {SWAPOLA_BIN, "swapola.cfg", "--drop-file", drop, "-n", "3", "--name", "handle"},
                {}, true);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"))
        << EmulatorText(door.caller);
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter)) << EmulatorText(door.caller);
    EXPECT_TRUE(WaitCaller(&door, "Welcome, zed, to Nimbulon BBS's Trading Post."));
    ASSERT_NO_FATAL_FAILURE(PostAd(&door, "Lamp"));
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_EQ(Field("zed", NameWidth), ItemFileBytes().substr(0, NameWidth));
    EXPECT_EQ("", ReadBytes(dir.path + "/" + MessageFileName));
    Stop(&door);
  }
}

TEST_F(Hosts, SysopsLineWinsOverAnyHandle) {
  // ENiGMA's env: FOSSIL_LINE=stdio, FOSSIL_TELNET=0 and nothing else; the
  // handle may be anything, -1 or none at all.
  for (const char* handle : {"-1", "7", "none"}) {
    SCOPED_TRACE(handle);
    std::string drop = NodeDir(1) + "/door32.sys";
    WriteBytes(drop, Door32("2", handle, 1));
    StartAsHost(&door, dir.path, {SWAPOLA_BIN, "swapola.cfg", "--drop-file", drop},
                {"FOSSIL_LINE=stdio", "FOSSIL_TELNET=0"}, true);
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    EXPECT_EQ(std::string::npos, door.callerBytes.find(Iac));
    ASSERT_NO_FATAL_FAILURE(Quit());
    Stop(&door);
  }
}

TEST_F(Hosts, OptionsWinOverTheVariables) {
  WriteDoorSetup(dir.path, visit);
  // The harness names a console in FOSSIL_CONSOLE; the variables say telnet and CP437.
  StartDoorWithArgs(&door, dir.path,
                    {"swapola.cfg", "--console", "none", "--telnet=0", "--charset", "utf-8"},
                    Plus(Clock, {"FOSSIL_TELNET=1", "FOSSIL_CHARSET=cp437"}));
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ("", door.consoleBytes);
  EXPECT_EQ(std::string::npos, door.callerBytes.find(Iac));
  EXPECT_NE(std::string::npos, door.callerBytes.find("\xe2\x95\x94"));  // ╔ in UTF-8
}

TEST_F(Hosts, NodesTenAndUpReadTheirFilesByEitherName) {
  Visit jane;
  jane.callerFirst = "JANE";
  jane.callerLast = "DOE";
  Visit cher;
  cher.callerFirst = "CHER";
  cher.callerLast = "";
  WriteBytes(NodeDir(1) + "/DORINFO0.DEF", Dorinfo(jane));    // node 10, as DOS names it
  WriteBytes(NodeDir(1) + "/DORINFOb.DEF", Dorinfo(cher));    // node 12, any letter case
  WriteBytes(NodeDir(1) + "/DORINFO13.DEF", Dorinfo(visit));  // node 13 by its number
  struct Row {
    std::vector<std::string> args;
    const char* welcome;
  } rows[] = {
      {{"swapola.cfg", "-d", NodeDir(1), "-n", "10"}, "Welcome, Jane, "},
      {{"swapola.cfg", "-d", NodeDir(1), "-n", "12"}, "Welcome, Cher, "},
      {{"swapola.cfg", "-d", NodeDir(1), "-n", "13"}, "Welcome, John, "},
      {{"swapola.cfg", "--drop-file", NodeDir(1) + "/DORINFO0.DEF"}, "Welcome, Jane, "},
      {{"swapola.cfg", "--drop-file", NodeDir(1) + "/dorinfob.def"}, "Welcome, Cher, "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args.back());
    StartDoorWithArgs(&door, dir.path, r.args, Clock);
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    EXPECT_TRUE(WaitCaller(&door, r.welcome)) << EmulatorText(door.caller);
    ASSERT_NO_FATAL_FAILURE(Quit());
    Stop(&door);
  }
  // Node 11 has no file by either name.
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "-d", NodeDir(1), "-n", "11"}, Clock);
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_EQ(1, door.exitStatus);
  EXPECT_EQ("", door.callerBytes);
}

TEST_F(Hosts, DropFileOfEachKindWithOneConfiguration) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* converted;  // "" when read as it is
  } rows[] = {
      {"door32.sys", Door32("2", "-1", 4), "DORINFO4.DEF"},
      {"DOOR.SYS", DoorSysBytes(), "DORINFO4.DEF"},
      {"DORINFO4.DEF", Dorinfo(visit), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove_all(dir.path + "/drop");
    std::string drop = NodeDir(4) + "/" + r.name;
    WriteBytes(drop, r.bytes);
    StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "--drop-file", drop, "-n", "4"}, Clock);
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    EXPECT_TRUE(WaitCaller(
        &door, std::string(r.converted).empty() ? "Welcome, John, " : "Welcome, Jane, "));
    ASSERT_NO_FATAL_FAILURE(Quit());
    if (*r.converted != '\0') {
      EXPECT_TRUE(FileThere(NodeDir(4) + "/" + r.converted));
    }
    Stop(&door);
  }
}

TEST_F(Hosts, SocketModeFromOptionsAlone) {
  // ENiGMA's io: socket: {srvPort} reaches the door only as an argument.
  int server = -1;
  // A TCP server on 127.0.0.1, as a host opens one for its door.
  int port = ListenOnLoopback(&server);
  ASSERT_GT(port, 0);
  WriteBytes(NodeDir(2) + "/DOOR.SYS", DoorSysBytes());
  StartAsHost(&door, dir.path,
              {SWAPOLA_BIN, "swapola.cfg", "--drop-file", NodeDir(2) + "/DOOR.SYS", "--line",
               "tcp:127.0.0.1:" + std::to_string(port)},
              {}, false);
  int caller = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
  close(server);
  ASSERT_GE(caller, 0);
  AttachCaller(&door, caller);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  EXPECT_TRUE(WaitCaller(&door, "Welcome, Jane, "));
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ("", door.stdoutBytes);
}

// Magicka appends the node and the socket's descriptor in either mode. With
// stdio = false the socket is the caller's line; with stdio = true the
// caller's line is the relayed pty, and Magicka's relay reads the socket
// itself: a door that read it too would take the caller's keys from it.
TEST_F(Hosts, MagickaWrapperServesBothModesWithTheAppendedNodeAndSocket) {
  std::string wrapper = std::string(SOURCE_DIR) + "/packaging/examples/swapola-magicka";
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", std::string("SWAPOLA=") + SWAPOLA_BIN,
                                  "DOOR_DIR=" + dir.path, "NODE_DIRS=" + dir.path + "/drop/node"};
  const std::string log = dir.path + "/door log";
  struct Row {
    std::string command;  // the door line's command, before what Magicka appends
    bool stdio;
    const char* file;
    std::string bytes;
    const char* welcome;
  } rows[] = {
      {"", false, "door32.sys", Door32("2", "5", 2), "Welcome, Jane, "},
      {" DOORSYS", false, "door.sys", DoorSysBytes(), "Welcome, Jane, "},
      {" --log 'door log' --charset utf-8", false, "door32.sys", Door32("2", "5", 2),
       "Welcome, Jane, "},
      {" --stdio --charset utf-8 --log 'door log'", true, "door32.sys", Door32("2", "5", 2),
       "Welcome, Jane, "},
      {" --stdio DORINFO", true, "dorinfo1.def", Dorinfo(visit), "Welcome, John, "},
      {" --name handle", false, "door32.sys", Door32("2", "5", 2), "Welcome, jd, "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    std::filesystem::remove_all(dir.path + "/drop");
    std::remove(log.c_str());
    WriteBytes(NodeDir(2) + "/" + r.file, r.bytes);
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
    // Keys that reached Magicka on the socket: its relay's, not the door's.
    const std::string relayKeys = "kept for the relay";
    int relay = fcntl(sv[1], F_DUPFD_CLOEXEC, 3);
    if (r.stdio) {
      ASSERT_EQ(ssize_t(relayKeys.size()), write(sv[0], relayKeys.data(), relayKeys.size()));
    }
    std::string command = "'" + wrapper + "'" + r.command + " 2 5";
    StartAsHost(&door, dir.path, {"/bin/sh", "-c", command}, env, r.stdio, sv[1], 5);
    if (r.stdio) {
      close(sv[0]);  // the relay's side: the harness plays it on the pty
    } else {
      AttachCaller(&door, sv[0]);
    }
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    EXPECT_TRUE(WaitCaller(&door, r.welcome));
    EXPECT_EQ(!r.stdio, door.callerBytes.find("\xff\xfb\x01") != std::string::npos)
        << "telnet (WILL ECHO) on the socket only";
    bool utf8 = r.command.find("utf-8") != std::string::npos;
    EXPECT_EQ(utf8, door.callerBytes.find("\xe2\x95\x94") != std::string::npos) << "--charset";
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_TRUE(FileThere(NodeDir(2) + "/DORINFO2.DEF") || r.file == std::string("dorinfo1.def"));
    EXPECT_EQ(r.command.find("log") != std::string::npos,
              ReadBytes(log).find(" node 2 swapola[") != std::string::npos)
        << "--log";
    if (r.stdio) {
      // Every key the caller sent Magicka is still there for its relay.
      fcntl(relay, F_SETFL, O_NONBLOCK);
      char got[64];
      ssize_t n = read(relay, got, sizeof got);
      EXPECT_EQ(relayKeys, std::string(got, n > 0 ? size_t(n) : 0));
    }
    close(relay);
    Stop(&door);
  }
}

TEST_F(Hosts, Door32SocketHostAndInetdNode) {
  // A host that hands the caller's telnet socket over as descriptor 3 and
  // names it in DOOR32.SYS; and inetd, which makes the socket the door's
  // standard input, output and error.
  // The inetd.conf line of the guide: swapola-node --telnet DIR, as the user
  // of the line, its data files and swapola.cfg in DIR.
  WriteBytes(NodeDir(5) + "/DOOR32.SYS", Door32("2", "3", 5));
  std::string inetd = std::string("exec 0<&3 1>&3 2>&3 3>&-; SWAPOLA='") + SWAPOLA_BIN +
                      "' exec '" + SOURCE_DIR + "/packaging/swapola-node' --telnet " +
                      Quoted(dir.path);
  struct Row {
    std::vector<std::string> argv;
    const char* welcome;
  } rows[] = {
      {{SWAPOLA_BIN, "swapola.cfg", "--drop-file", NodeDir(5) + "/DOOR32.SYS"}, "Welcome, Jane, "},
      {{"/bin/sh", "-c", inetd}, "Welcome, Guest, to Nimbulon BBS's Trading Post."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.argv[0]);
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
    StartAsHost(&door, dir.path, r.argv, {}, false, sv[1], 3);
    AttachCaller(&door, sv[0]);
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    EXPECT_NE(std::string::npos, door.callerBytes.find("\xff\xfb\x01")) << "telnet: WILL ECHO";
    EXPECT_TRUE(WaitCaller(&door, r.welcome));
    ASSERT_NO_FATAL_FAILURE(Quit());
    Stop(&door);
  }
}

// Row 2 of the introduction as a terminal shows it: the title box's top.
std::string IntroTopRow() {
  std::string top = std::string(12, ' ') + "╔";
  for (int i = 0; i < 55; ++i) top += "═";
  return top + "╗" + std::string(11, ' ');
}

// What a host does to the door's output on its way to the caller's
// terminal: nothing, or as ENiGMA does (EnigmaRelay).
using HostOutput = std::function<std::string(const std::string&)>;
std::string AsItIs(const std::string& bytes) { return bytes; }

// Plays the caller's terminal `term` for the door's cursor questions: each
// ESC[6n is answered with where `term`'s cursor stands, unless `answers` is
// false. `host` stands between the door and the terminal. Returns when the
// door's introduction is on the caller's screen.
void PlayTerminal(Program* p, Emulator* term, bool answers, const HostOutput& host = AsItIs) {
  size_t fed = 0;
  long long deadline = NowMs() + 8000;
  while (NowMs() < deadline && EmulatorText(p->caller).find(PressEnter) == std::string::npos) {
    Pump(p, 20);
    size_t ask = p->callerBytes.find(AskCursor, fed);
    size_t upTo = ask == std::string::npos ? p->callerBytes.size() : ask + AskCursor.size();
    EmulatorFeed(term, host(p->callerBytes.substr(fed, upTo - fed)));
    fed = upTo;
    if (ask == std::string::npos || !answers) continue;
    int row = 0, col = 0;
    EmulatorCursor(*term, &row, &col);
    SendCaller(p, "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R");
  }
  EmulatorFeed(term, host(p->callerBytes.substr(fed)));
}

// ENiGMA½'s relay of a door's output to a UTF-8 caller: the door's bytes
// decoded as the entry's `encoding:` says (CP437 unless it says utf8, where
// bytes that form no character become U+FFFD), encoded again as UTF-8. A
// character split across reads waits for its rest, as its decoder's does.
struct EnigmaRelay {
  bool utf8 = false;
  std::string held;
  std::string operator()(const std::string& bytes) {
    std::string in = held + bytes, out;
    held.clear();
    for (size_t i = 0; i < in.size();) {
      unsigned char c = static_cast<unsigned char>(in[i]);
      if (c < 0x80) {
        out += in[i++];
        continue;
      }
      if (!utf8) {
        out += Utf8(in.substr(i++, 1));
        continue;
      }
      size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      size_t k = 1;
      while (n > 0 && k < n && i + k < in.size() && (in[i + k] & 0xC0) == 0x80) ++k;
      if (n > 0 && k < n && i + k == in.size()) {
        held = in.substr(i);
        break;
      }
      out += n > 0 && k == n ? in.substr(i, n) : "\xEF\xBF\xBD";
      i += n > 0 && k == n ? n : 1;
    }
    return out;
  }
};

// The hosting guide's ENiGMA½ entry for io: stdio, as printed: its args
// (ENiGMA's placeholders left in) and its encoding ("" for none).
struct EnigmaEntry {
  std::vector<std::string> args;
  std::string encoding;
};
EnigmaEntry GuideEnigmaEntry() {
  std::ifstream in(std::string(SOURCE_DIR) + "/docs/hosting.md");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = text.find("**`io: stdio`**");
  size_t start = text.find("doorSwapola: {", at);
  size_t end = text.find("\n    }\n", start);
  EnigmaEntry e;
  if (at == std::string::npos || start == std::string::npos || end == std::string::npos) return e;
  std::string entry = text.substr(start, end - start);
  size_t args = entry.find("args: [");
  size_t close = entry.find(']', args);
  for (size_t q = entry.find('"', args); q < close; q = entry.find('"', q + 1)) {
    size_t endQuote = entry.find('"', q + 1);
    e.args.push_back(entry.substr(q + 1, endQuote - q - 1));
    q = endQuote;
  }
  size_t encoding = entry.find("encoding:");
  if (encoding != std::string::npos) {
    size_t value = entry.find_first_not_of(' ', encoding + 9);
    e.encoding = entry.substr(value, entry.find('\n', value) - value);
  }
  return e;
}

TEST_F(Hosts, CharsetAutoAsksTheCallersTerminal) {
  const std::string top = IntroTopRow();
  const std::string log = dir.path + "/door.log";
  struct Row {
    const char* name;
    bool cp437Terminal;
    bool answers;
    bool utf8Sent;
    const char* logged;
  } rows[] = {
      {"a UTF-8 terminal", false, true, true,
       "charset auto: utf-8 (the line shows a UTF-8 character as one)"},
      {"a CP437 terminal", true, true, false,
       "charset auto: cp437 (the line shows a UTF-8 character as three CP437 characters)"},
      {"a terminal that never answers", true, false, false,
       "charset auto: cp437 (no answer within a second)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteDoorSetup(dir.path, visit);
    std::remove(log.c_str());
    StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "--charset", "auto", "--log", log});
    Emulator term;
    EmulatorOpen(&term, r.cp437Terminal);
    long long start = NowMs();
    PlayTerminal(&door, &term, r.answers);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    if (!r.answers) {
      EXPECT_GE(NowMs() - start, 900) << "a second for the answer";
    }
    EXPECT_EQ(r.answers ? 2u : 1u, Count(door.callerBytes, AskCursor));
    // The terminal shows the door's boxes whole, and nothing of the probe.
    EXPECT_EQ(top, EmulatorRow(term, 2)) << EmulatorText(term);
    EXPECT_EQ(r.utf8Sent, door.callerBytes.find("\xe2\x95\x94") != std::string::npos);
    EXPECT_NE(std::string::npos, ReadBytes(log).find(r.logged)) << ReadBytes(log);
    EmulatorClose(&term);
    SendCaller(&door, "\r");
    ASSERT_NO_FATAL_FAILURE(Quit());
    Stop(&door);
  }
  // A caller without ANSI is not asked.
  visit.graphics = "0";
  WriteDoorSetup(dir.path, visit);
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "--charset", "auto"});
  ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
  EXPECT_EQ(std::string::npos, door.callerBytes.find(AskCursor));
  EXPECT_NE(std::string::npos, door.callerBytes.find('\xc9'));
}

// ENiGMA½ decodes the door's output by its entry's encoding and encodes it
// again for each caller: the guide's entry shows every box whole to a UTF-8
// caller, as does utf8 with a door that writes UTF-8; utf8 with a CP437 door
// scrambles them. The door's own probe, through the host, always finds CP437,
// and its log says what it found of the line, not of the caller's terminal.
TEST_F(Hosts, EnigmaShowsTheDoorsBoxesWholeByTheGuidesEntry) {
  const EnigmaEntry guide = GuideEnigmaEntry();
  ASSERT_FALSE(guide.args.empty()) << "no io: stdio entry in docs/hosting.md";
  const std::string top = IntroTopRow();
  const std::string log = dir.path + "/door.log";
  struct Row {
    const char* name;
    std::vector<std::string> more;  // arguments after the guide's
    std::string encoding;
    bool whole;
  } rows[] = {
      {"the guide's entry", {}, guide.encoding, true},
      {"encoding: utf8 with --charset utf-8", {"--charset", "utf-8"}, "utf8", true},
      {"encoding: utf8 with a CP437 door", {}, "utf8", false},
      {"the guide's entry with --charset auto",
       {"--charset", "auto", "--log", log},
       guide.encoding,
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string drop = NodeDir(3) + "/DOOR32.SYS";
    WriteBytes(drop, Door32("2", "-1", 3));
    std::vector<std::string> argv = {SWAPOLA_BIN};
    for (std::string a : guide.args) {
      if (a == "{dropFilePath}") a = drop;
      if (a == "{node}") a = "3";
      argv.push_back(a);
    }
    argv.insert(argv.end(), r.more.begin(), r.more.end());
    StartAsHost(&door, dir.path, argv, {}, true);
    EnigmaRelay relay;
    relay.utf8 = r.encoding == "utf8";
    Emulator term;
    EmulatorOpen(&term, false);  // the caller's UTF-8 terminal
    PlayTerminal(&door, &term, true, std::ref(relay));
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    EXPECT_EQ(r.whole, EmulatorRow(term, 2) == top) << EmulatorText(term);
    EXPECT_EQ(r.whole, EmulatorText(term).find("\uFFFD") == std::string::npos);
    EmulatorClose(&term);
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(Quit());
    Stop(&door);
  }
  EXPECT_NE(std::string::npos,
            ReadBytes(log).find("charset auto: cp437 (the line shows a UTF-8 character as "
                                "three CP437 characters)"))
      << ReadBytes(log);
}

// Each character set's rule for what callers type, and the keys taken as
// either UTF-8 or CP437, for a host that translates only the door's output.
TEST_F(Hosts, TypedLettersAboveAsciiFollowTheLinesRule) {
  // "Crème brûlée": è 138, û 150, é 130 in CP437.
  const std::string cp437 = std::string("Cr\x8a") + "me br\x96l\x82" + "e";
  const std::string utf8 = std::string("Cr\xc3\xa8") + "me br\xc3\xbbl\xc3\xa9" + "e";
  // ╔════╗ ├▒ ╔Ç: pairs of CP437 bytes that are UTF-8 as well.
  const std::string boxes = "\xc9\xcd\xcd\xcd\xcd\xbb \xc3\xb1 \xc9\x80";
  struct Row {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> typed;  // a pause of some seconds after each piece
    std::string stored;
    std::string echoed;  // as the caller's screen gets it back
  } rows[] = {
      {"cp437: the bytes as they are",
       {},
       {boxes + " " + cp437},
       boxes + " " + cp437,
       boxes + " " + cp437},
      {"utf-8: a character split waits for its rest",
       {"FOSSIL_CHARSET=utf-8"},
       {"Caf\xc3", "\xa9!"},
       "Caf\x82!",
       "Caf\xc3\xa9!"},
      {"utf-8: bytes of no character are nothing",
       {"FOSSIL_CHARSET=utf-8"},
       {"a\xc3(\x80\xe0\x80\xafz " + cp437},
       "a(z Crme brle",
       "a(z Crme brle"},
      {"either: UTF-8 and CP437 alike",
       {"FOSSIL_KEYS=either"},
       {cp437 + " / " + utf8},
       cp437 + " / " + cp437,
       cp437 + " / " + cp437},
      // A CP437 "ß" (225) could start a UTF-8 character: when nothing follows
      // it within half a second, it is the letter it is.
      {"either: a CP437 byte that starts UTF-8, alone",
       {"FOSSIL_KEYS=either"},
       {"Stra\xe1", "e"},
       "Stra\xe1"
       "e",
       "Stra\xe1"
       "e"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Start(Plus(Clock, r.env));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    SendCaller(&door, "p");
    ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
    for (const std::string& piece : r.typed) {
      SendCaller(&door, piece);
      Pump(&door, 300);  // three seconds of the door's clock
    }
    SendCaller(&door, "\r\r\r\r\r");
    ASSERT_TRUE(WaitCaller(&door, "(Y/n)? "));
    SendCaller(&door, "y");
    ASSERT_TRUE(WaitCaller(&door, MenuFooter));
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_EQ(Field(r.stored, ItemNameWidth), ItemFileBytes().substr(45, ItemNameWidth));
    EXPECT_NE(std::string::npos, door.callerBytes.find(r.echoed));
    Stop(&door);
    std::remove((dir.path + "/" + ItemFileName).c_str());
  }
}

TEST_F(Hosts, LogFileHoldsEveryNoticeAndEachVisit) {
  const std::string log = dir.path + "/door.log";
  WriteDoorSetup(dir.path, visit);
  // The option wins over the variable; a notice's control codes stay out.
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "--log", log},
                    {"FOSSIL_LOG=" + dir.path + "/other.log", "FOSSIL_CHARSET=\x1b[31mlatin1"});
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Quit());
  Stop(&door);
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "-n", "7", "--log", log});
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_FALSE(FileThere(dir.path + "/other.log"));
  std::string text = ReadBytes(log);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  ASSERT_EQ(4u, lines.size()) << text;
  const char* says[] = {"FOSSIL_CHARSET [31mlatin1: not cp437, utf-8 or auto",
                        "visit of 'John Smith' began", "visit of 'John Smith' ended",
                        "/DORINFO7.DEF.  Exiting back to BBS!"};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // "YYYY-MM-DD HH:MM:SS node N swapola[PID]: text"
    EXPECT_EQ('-', lines[i][4]);
    EXPECT_EQ(':', lines[i][13]);
    EXPECT_EQ(i < 3 ? " node 1 swapola[" : " node 7 swapola[", lines[i].substr(19, 16));
    EXPECT_NE(std::string::npos, lines[i].find(says[i]));
    EXPECT_EQ(std::string::npos, lines[i].find('\x1b'));
  }
}

TEST_F(Hosts, LogFileThatCannotBeWrittenIsANoticeOnly) {
  WriteDoorSetup(dir.path, visit);
  StartDoorWithArgs(&door, dir.path, {"swapola.cfg", "--log", dir.path + "/no/such/door.log"},
                    Clock);
  ASSERT_NO_FATAL_FAILURE(ToMenu());
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_NE(std::string::npos, door.errBytes.find("no/such/door.log: No such file or directory"))
      << door.errBytes;
}

}  // namespace
