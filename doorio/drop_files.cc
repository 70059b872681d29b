#include "doorio/drop_files.h"

#include <algorithm>
#include <vector>

#include "common/data_file.h"
#include "common/numbers.h"
#include "doorio/console.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/settings.h"

VisitValues Visit;

namespace {

constexpr int DoorSysLines = 31;
constexpr int DoorSysAliasLine = 36;
constexpr int Door32Lines = 11;
constexpr int DorinfoLines = 12;
constexpr int ConfigLines = 6;
// The configuration and every drop file are a few hundred bytes; one that
// goes on past this (a link to an endless device, megabytes of empty lines)
// is no such file.
constexpr int64_t DropFileMaxBytes = 64 * 1024;

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The lines of the drop file at `path`, which must have `count` at least;
// up to `most` of them are read.
bool ReadDropFileLines(const std::string& path, int count, std::vector<std::string>* in,
                       std::string* err, int most = 0) {
  size_t wanted = static_cast<size_t>(std::max(count, most));
  if (!DosReadLines(path, DropFileMaxBytes, wanted, in, err)) return false;
  if (static_cast<int>(in->size()) < count) {
    *err = path + ": fewer than " + std::to_string(count) + " lines";
    return false;
  }
  return true;
}

// An item ends at a comma or at the end of its line, blanks around it dropped.
std::string FirstItem(const std::string& line) {
  return TrimBlanks(line.substr(0, line.find(',')));
}

// What the drop file and the configuration say is outside input: a name goes
// to other callers as the entrant of ads and the sender of messages, so it
// keeps no control code that a terminal would act on.
std::string WithoutControls(const std::string& text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) out.push_back(c);
  }
  return out;
}

// Name lines are taken whole, so that a comma in a name ("SMITH, JR.") cannot
// shift the items after it.
std::string NameItem(const std::string& line) { return TrimBlanks(WithoutControls(line)); }

// The name of the kind `names` asks for, or the other where that is empty.
std::string ChosenName(const std::string& real, const std::string& handle, CallerNames names) {
  const std::string& chosen = names == CallerNames::Handle ? handle : real;
  const std::string& other = names == CallerNames::Handle ? real : handle;
  return TrimBlanks(chosen).empty() ? other : chosen;
}

// A whole line that is a number and nothing else.
bool LineNumber(const std::string& line, int* value) {
  return WholeNumberText(TrimBlanks(line), value);
}

}  // namespace

void ResetDropFiles() { Visit = VisitValues{}; }

void SplitName(const std::string& name, std::string* first, std::string* last) {
  std::string whole = TrimBlanks(name);
  size_t blank = whole.find(' ');
  *first = TrimBlanks(whole.substr(0, blank));
  *last = blank == std::string::npos ? "" : TrimBlanks(whole.substr(blank));
}

std::string DorinfoName(int node) { return "DORINFO" + std::to_string(node) + ".DEF"; }

std::string DorinfoDosName(int node) {
  if (node == 10) return "DORINFO0.DEF";
  if (node >= 11 && node <= 36)
    return std::string("DORINFO") + static_cast<char>('A' + node - 11) + ".DEF";
  return DorinfoName(node);
}

bool DropFileTypeOfName(const std::string& name, DropFileType* type) {
  std::string upper = AsciiUpperText(name);
  if (upper == "DOOR32.SYS")
    *type = DropFileType::Door32;
  else if (upper == "DOOR.SYS")
    *type = DropFileType::DoorSys;
  else if (upper.size() > 11 && upper.rfind("DORINFO", 0) == 0 &&
           upper.substr(upper.size() - 4) == ".DEF") {
    *type = DropFileType::Dorinfo;
  } else {
    return false;
  }
  return true;
}

int DorinfoNodeOfName(const std::string& name) {
  if (name.size() < 12) return 1;
  std::string middle = name.substr(7, name.size() - 11);
  // Digits alone: a sign or a blank tells no node ("DORINFO-9.DEF" is node 1).
  int node = 0;
  bool digits = middle.find_first_not_of("0123456789") == std::string::npos;
  if (digits && WholeNumberText(middle, &node)) return node == 0 ? 10 : node;
  int c = AsciiUpper(middle.size() == 1 ? middle[0] : 0);
  return c >= 'A' && c <= 'Z' ? 11 + (c - 'A') : 1;
}

bool ReadDoorConfig(const std::string& configPath, std::string* err,
                    std::vector<std::string>* linesRead) {
  ConsoleClearAll();
  std::vector<std::string> own;
  std::vector<std::string>& lines = linesRead != nullptr ? *linesRead : own;
  lines.clear();
  if (!DosReadLines(configPath, DropFileMaxBytes, ConfigLines, &lines, err)) {
    lines.clear();
    return false;
  }
  if (lines.size() < ConfigLines) {
    *err = configPath + ": fewer than six lines";
    return false;
  }
  Visit.DropFileDir = lines[0];
  Visit.BbsNameText = WithoutControls(lines[1]);
  return true;
}

bool ConvertDoorSys(const std::string& dropDir, int node, const std::string& sysopFirst,
                    const std::string& sysopLast, const std::string& bbsName, CallerNames names,
                    std::string* err) {
  std::vector<std::string> in;
  if (!ReadDropFileLines(DosResolve(dropDir, "DOOR.SYS"), DoorSysLines, &in, err,
                         DoorSysAliasLine)) {
    return false;
  }
  // Lines by their number in DOOR.SYS, counted from 1; those past its end empty.
  const std::string none;
  auto line = [&](int n) -> const std::string& {
    return static_cast<size_t>(n) <= in.size() ? in[static_cast<size_t>(n - 1)] : none;
  };
  std::string speed = line(1) == "COM0:" ? "0" : line(2);
  size_t bits = line(3).find_first_not_of(' ');
  std::string dataBits = bits == std::string::npos ? "" : line(3).substr(bits);
  std::string first, last;
  SplitName(ChosenName(line(10), line(DoorSysAliasLine), names), &first, &last);
  std::vector<std::string> out = {
      bbsName,
      sysopFirst,
      sysopLast,
      line(1).substr(0, 4),
      speed + " BAUD,N," + dataBits + ",1",
      "0",
      first,
      last,
      line(11),
      line(20) == "GR" ? "1" : "0",
      line(15),
      line(19),
  };
  return DosWriteLines(DosResolve(dropDir, DorinfoName(node)), out, err);
}

bool ConvertDoor32Sys(const std::string& dropDir, int node, const std::string& sysopFirst,
                      const std::string& sysopLast, const std::string& bbsName, CallerNames names,
                      Door32Line* door32, std::string* err) {
  std::string path = DosResolve(dropDir, "DOOR32.SYS");
  std::vector<std::string> in;
  if (!ReadDropFileLines(path, Door32Lines, &in, err)) return false;
  // Lines by their number in DOOR32.SYS, counted from 1.
  auto line = [&in](int n) -> const std::string& { return in[static_cast<size_t>(n - 1)]; };
  Door32Line read;
  if (!LineNumber(line(1), &read.commType) || read.commType < 0 || read.commType > 2) {
    *err = path + ": line 1 is no comm type (0 local, 1 serial, 2 telnet)";
    return false;
  }
  int handle = -1;
  read.handleRead = LineNumber(line(2), &handle) && handle >= -1;
  if (read.commType != 0 && read.handleRead) read.handle = handle;
  // What the SysOp set wins over any handle, good or not.
  if (read.commType != 0 && !read.handleRead && DriverSettingsNow().Line.empty()) {
    *err = path + ": line 2 is no handle (a descriptor number, or -1)";
    return false;
  }
  bool local = read.commType == 0;
  std::string first, last;
  SplitName(ChosenName(line(6), line(7), names), &first, &last);
  int emulation = 0;
  bool ansi = LineNumber(line(10), &emulation) && emulation >= 1 && emulation <= 4;
  std::vector<std::string> out = {
      bbsName,
      sysopFirst,
      sysopLast,
      local ? "COM0" : "COM1",
      (local ? std::string("0") : TrimBlanks(line(3))) + " BAUD,N,8,1",
      "0",
      first,
      last,
      "",
      ansi ? "1" : "0",
      line(8),
      line(9),
  };
  if (!DosWriteLines(DosResolve(dropDir, DorinfoName(node)), out, err)) return false;
  *door32 = read;
  return true;
}

DorinfoResult ReadDorinfo(std::string* why) {
  std::string path;
  if (!Visit.DorinfoFile.empty()) {
    path = DosResolve(Visit.DropFileDir, Visit.DorinfoFile);
  } else {
    // The file of node 10 and up by either name: DORINFO12.DEF, DORINFOB.DEF.
    path = DosResolve(Visit.DropFileDir, DorinfoName(Visit.Node));
    std::string dosPath = DosResolve(Visit.DropFileDir, DorinfoDosName(Visit.Node));
    if (!DosFileExists(path) && DosFileExists(dosPath)) path = dosPath;
  }
  if (!FileHasData(path)) return DorinfoResult::Missing;
  std::vector<std::string> lines;
  std::string err;
  if (!DosReadLines(path, DropFileMaxBytes, DorinfoLines, &lines, why ? why : &err)) {
    return DorinfoResult::Unreadable;
  }
  if (static_cast<int>(lines.size()) < DorinfoLines) return DorinfoResult::Incomplete;
  // Line n of the file, counted from 1.
  auto line = [&lines](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  Visit.SysopFirstText = NameItem(line(2));
  Visit.SysopLastText = NameItem(line(3));
  Visit.ComPortText = FirstItem(line(4));
  Visit.BaudText = FirstItem(line(5));
  Visit.CallerFirstText = NameItem(line(7));
  Visit.CallerLastText = NameItem(line(8));
  Visit.CallerCity = line(9);
  Visit.GraphicsFlag = FirstItem(line(10));
  Visit.SecurityText = FirstItem(line(11));
  Visit.MinutesLeftText = FirstItem(line(12));
  if (Visit.BaudText == "0 BAUD") Visit.BaudText = "     Local";
  if (Visit.GraphicsFlag == "2") Visit.GraphicsFlag = "1";
  return DorinfoResult::Read;
}

bool FileHasData(const std::string& path) {
  // Looked at, not opened, and a missing file is not made: nothing is read
  // or created where the path leads. The read that follows says what is
  // wrong with a file it may not take (a link another user made).
  int64_t length = path.empty() ? -1 : DosFileLength(path);
  if (length > 0) return true;
  if (length < 0) return false;  // no plain file: never delete what could not be measured
  // An empty file goes, as on DOS, but only under the lock appends take and
  // while it is still empty, or another node's ad or message would go with
  // it. A link stays, or the node would lose the file it shares with others.
  return DataFileDeleteIfEmpty(path) == EmptyFile::HoldsData;
}

std::string NameCase(const std::string& name) {
  return name.empty() ? name : name.substr(0, 1) + AsciiLowerText(name.substr(1));
}

std::string CallerFirstName() { return NameCase(Visit.CallerFirstText); }

std::string CallerLastName() { return NameCase(Visit.CallerLastText); }

std::string SysopFirstName() { return NameCase(Visit.SysopFirstText); }

std::string CallerName() {
  std::string first = CallerFirstName();
  std::string last = CallerLastName();
  // A caller known by one word (a handle) is that word alone, wherever the
  // drop file put it: no blank before or after it.
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

std::string CallerNameLogged() {
  std::string quoted = "'";
  for (char c : CallerName()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CallerGreetingName() {
  std::string first = CallerFirstName();
  return first.empty() ? CallerLastName() : first;
}

std::string BbsName() { return Visit.BbsNameText; }

long CallerBps() { return std::max(0L, RoundHalfEven(NumericValue(Visit.BaudText))); }
