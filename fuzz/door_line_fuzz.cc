// Where the door finds its caller: its command line (-d, -n), the line spec
// FOSSIL_LINE, and the line DOOR32.SYS names (comm type and handle), with the
// check that a handle is a line. Properties:
// - the arguments are the configuration's path up to the first option, then
//   pairs of -d DIR and -n N and the long options (--drop-file, --name,
//   --line, --telnet, --console, --charset, --keys, --log, each with a value or
//   "=VALUE"): a stray argument, an unknown option or a missing value is
//   refused with a reason; -d takes only a directory that is there, -n only
//   a whole number from 1, and with a valid value of each in place the
//   command is accepted;
//   an accepted command written out again reads the same, and its node's drop
//   file is DORINFO<N>.DEF for the nodes 1 to 9 and no other node's for the
//   rest, under its number or its DOS name;
// - "fd:N" names descriptor N exactly when N is decimal digits of a number
//   from 0 in the range of int ("-0" included);
// - DOOR32.SYS converts exactly when its comm type is 0, 1 or 2 and, for a
//   line, its handle a descriptor number from 0 (-1 may stand for the door's
//   own standard input and output), and the handle read is that number;
// - a descriptor named as the line passes the check exactly when it is an open
//   socket or terminal: a pipe, a file and a closed number are refused.
//
// Input: three pieces separated by NUL bytes: the arguments, one a line; a
// line spec; DOOR32.SYS's first two lines. "#K" in place of a handle names
// the K-th of the descriptors the target holds open (a socket, a terminal, a
// pipe, a file and a closed number, in that order).

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "doorio/drop_files.h"
#include "fuzz/fuzz.h"
#include "platform/fossil.h"
#include "platform/line.h"
#include "platform/settings.h"

namespace {

// The lines the target holds open, and whether the check must pass each.
struct Held {
  int fd;
  bool line;
};

const std::vector<Held>& HeldOpen() {
  static std::vector<Held> held;
  if (!held.empty()) return held;
  int pair[2];
  FuzzCheck(socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0, "no socket pair");
  held.push_back({pair[0], true});
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  FuzzCheck(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "no terminal");
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  FuzzCheck(slave >= 0, "no terminal");
  held.push_back({slave, true});
  int pipeFds[2];
  FuzzCheck(pipe(pipeFds) == 0, "no pipe");
  held.push_back({pipeFds[0], false});
  int file = open("/dev/null", O_RDONLY);
  struct stat st {};
  FuzzCheck(file >= 0 && fstat(file, &st) == 0, "no file");
  // /dev/null is a character device but no terminal, as a BBS's log would be.
  held.push_back({file, false});
  int closed = dup(file);
  close(closed);
  held.push_back({closed, false});
  return held;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
    pieces.push_back(text.substr(start, end - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// The number `text` is when it is an optional minus sign and decimal digits
// alone; false for anything else or outside the range of int.
bool Whole(const std::string& text, long long* n) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long v = 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    v = v * 10 + (text[k] - '0');
    if (v > 1LL + INT_MAX) return false;
  }
  *n = i == 1 ? -v : v;
  return *n >= INT_MIN && *n <= INT_MAX;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool DirectoryThere(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the arguments' shape says, the values aside.
enum class Verdict { Refused, Accepted, ByValue };

Verdict Expected(const std::vector<std::string>& args) {
  size_t i = 0;
  while (i < args.size() && (i == 0 || args[i].empty() || args[i][0] != '-')) ++i;
  Verdict v = Verdict::Accepted;
  for (; i < args.size(); i += 2) {
    // The long options: a value of their own, or "=VALUE"; their values and
    // --drop-file beside -d are judged by value.
    std::string option = args[i];
    size_t equals = option.rfind("--", 0) == 0 ? option.find('=') : std::string::npos;
    if (equals != std::string::npos) option.resize(equals);
    if (option == "--drop-file" || option == "--name" || option == "--line" ||
        option == "--telnet" || option == "--console" || option == "--charset" ||
        option == "--keys" || option == "--log") {
      if (equals == std::string::npos && i + 1 == args.size()) return Verdict::Refused;
      if (equals != std::string::npos) --i;
      v = Verdict::ByValue;
      continue;
    }
    if (args[i] != "-d" && args[i] != "-n") return Verdict::Refused;
    if (i + 1 == args.size()) return Verdict::Refused;
    const std::string& value = args[i + 1];
    long long n = 0;
    if (args[i] == "-n" && !Whole(value, &n)) return Verdict::Refused;
    if (args[i] == "-n" && n < 1) return Verdict::Refused;
    // DOS's names may find a directory of another spelling.
    if (args[i] == "-d" && !DirectoryThere(value)) v = Verdict::ByValue;
  }
  return v;
}

void CheckArguments(const std::vector<std::string>& args) {
  DoorCommand c;
  std::string err;
  bool ok = ParseDoorArguments(args, &c, &err);
  FuzzCheck(ok || !err.empty(), "arguments refused without a reason");
  Verdict v = Expected(args);
  if (v == Verdict::Refused) FuzzCheck(!ok, "arguments of a wrong shape accepted");
  if (v == Verdict::Accepted) FuzzCheck(ok, "a path and valid options refused");
  if (!ok) return;
  FuzzCheck(c.node >= 1, "a node number below 1");

  std::vector<std::string> again = {c.args};
  if (!c.dropDir.empty()) again.insert(again.end(), {"-d", c.dropDir});
  if (!c.dropFile.empty()) again.push_back("--drop-file=" + c.dropFile);
  if (c.names == CallerNames::Handle) again.push_back("--name=handle");
  // Always: a DORINFO file's name tells a node that only -n overrides.
  again.insert(again.end(), {"-n", std::to_string(c.node)});
  const DriverSettings& s = c.settings;
  for (const auto& [name, value] : {std::pair{"--line", s.Line},
                                    {"--telnet", s.Telnet},
                                    {"--console", s.Console},
                                    {"--charset", s.Charset},
                                    {"--keys", s.Keys},
                                    {"--log", s.Log}}) {
    if (!value.empty()) again.push_back(std::string(name) + "=" + value);
  }
  DoorCommand d;
  FuzzCheck(ParseDoorArguments(again, &d, &err), "a command written out again is refused");
  FuzzCheck(d.args == c.args && d.dropDir == c.dropDir && d.dropFile == c.dropFile &&
                d.node == c.node && d.names == c.names && d.settings.Line == s.Line &&
                d.settings.Telnet == s.Telnet && d.settings.Console == s.Console &&
                d.settings.Charset == s.Charset && d.settings.Keys == s.Keys &&
                d.settings.Log == s.Log,
            "a command written out again reads otherwise");

  std::string name = DorinfoName(c.node);
  FuzzCheck(name.rfind("DORINFO", 0) == 0 && name.size() > 11 &&
                name.compare(name.size() - 4, 4, ".DEF") == 0,
            "a node's drop file is no DORINFO?.DEF");
  if (c.node <= 9) {
    FuzzCheck(name == "DORINFO" + std::to_string(c.node) + ".DEF", "a node's drop file misnamed");
  } else {
    FuzzCheck(name != DorinfoName(c.node - 1), "two nodes share a drop file");
  }
  FuzzCheck(
      DorinfoNodeOfName(name) == c.node && DorinfoNodeOfName(DorinfoDosName(c.node)) == c.node,
      "a node's drop file is another node's");
}

void CheckSpec(const std::string& spec) {
  int fd = -2;
  bool named = LineSpecFd(spec, &fd);
  long long n = 0;
  bool digits = spec.rfind("fd:", 0) == 0 && Whole(spec.substr(3), &n) && n >= 0;
  FuzzCheck(named == digits, "fd:N read wrongly");
  if (named) FuzzCheck(fd == n, "fd:N named another descriptor");
}

// The check of the line spec `spec` as the driver makes it before the door starts.
bool Usable(const std::string& spec, std::string* err) {
  DriverSettingsNow().Line = spec;
  bool ok = FossilLineUsable(0, err);
  DriverSettingsNow().Line.clear();
  return ok;
}

void CheckDoor32(const std::string& text) {
  std::vector<std::string> lines = FuzzSplit(text, '\n', 3);
  const std::vector<Held>& held = HeldOpen();
  const Held* chosen = nullptr;
  if (lines[1].size() >= 2 && lines[1][0] == '#') {
    chosen = &held[static_cast<unsigned char>(lines[1][1]) % held.size()];
    lines[1] = std::to_string(chosen->fd);
  }
  std::string file = lines[0] + "\r\n" + lines[1] + "\r\n";
  for (const char* rest : {"38400", "Some BBS", "7", "Sam Caller", "Sammy", "30", "120", "1", "3"})
    file += std::string(rest) + "\r\n";
  std::ofstream("DOOR32.SYS", std::ios::binary | std::ios::trunc) << file;
  // DOS reads the lines up to a Ctrl-Z: a line holding one ends the file early.
  bool whole = file.find('\x1a') == std::string::npos && lines[0].find('\r') == std::string::npos &&
               lines[1].find('\r') == std::string::npos;

  Door32Line line;
  std::string err;
  bool converted =
      ConvertDoor32Sys(".", 1, "Sam", "Sysop", "Some BBS", CallerNames::Real, &line, &err);
  long long type = -1, handle = -2;
  bool typeOk = Whole(Trim(lines[0]), &type) && type >= 0 && type <= 2;
  bool handleNumber = Whole(Trim(lines[1]), &handle);
  if (!whole) return;
  if (!typeOk) FuzzCheck(!converted, "DOOR32.SYS with no comm type converted");
  if (typeOk && type == 0) FuzzCheck(converted, "a local DOOR32.SYS refused");
  if (typeOk && type != 0) {
    if (!handleNumber || handle < -1) FuzzCheck(!converted, "a handle that is no descriptor taken");
    if (handleNumber && handle >= 0) FuzzCheck(converted, "a descriptor number refused as handle");
  }
  if (!converted) {
    FuzzCheck(!err.empty(), "DOOR32.SYS refused without a reason");
    return;
  }
  FuzzCheck(line.commType == type, "the comm type read is another");
  if (type == 0) return;
  FuzzCheck(line.handle == handle, "the handle read is another number");
  if (chosen == nullptr) return;
  FuzzCheck(Usable("fd:" + std::to_string(line.handle), &err) == chosen->line,
            "a descriptor passed the line check or failed it wrongly");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterEmptyDir();
  // Directories a -d may name; the emptying of the directory keeps them.
  mkdir("node1", 0700);
  mkdir("node 2", 0700);
  FuzzInput in{data, size};
  std::vector<std::string> pieces = FuzzSplit(FuzzRest(&in), '\0', 3);

  std::vector<std::string> args = Split(pieces[0], '\n');
  if (pieces[0].empty()) args.clear();
  CheckArguments(args);
  CheckSpec(pieces[1]);
  std::string err;
  if (pieces[1].rfind("fd:", 0) != 0) FuzzCheck(Usable(pieces[1], &err), "a line not fd:N refused");
  CheckDoor32(pieces[2]);
  return 0;
}
