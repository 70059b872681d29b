#include "doorio/drop_files.h"

#include <vector>

#include "common/numbers.h"
#include "platform/dos.h"
#include "platform/screen.h"

VisitValues Visit;

namespace {

constexpr int DoorSysLines = 31;
constexpr int Door32Lines = 11;
constexpr int DorinfoLines = 12;

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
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

// A whole line that is a number and nothing else.
bool LineNumber(const std::string& line, int* value) {
  return WholeNumberText(TrimBlanks(line), value);
}

}  // namespace

void ResetDropFiles() { Visit = VisitValues{}; }

void SplitName(const std::string& name, std::string* first, std::string* last) {
  size_t blank = name.find(' ');
  *first = blank == std::string::npos ? "" : name.substr(0, blank + 1);
  *last = blank == std::string::npos ? name : name.substr(blank + 1);
}

std::string DorinfoName(int node) { return "DORINFO" + std::to_string(node) + ".DEF"; }

bool ReadDoorConfig(const std::string& configPath, std::string* err) {
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  std::vector<std::string> lines;
  if (!DosReadLines(configPath, &lines, err)) return false;
  if (lines.size() < 6) {
    *err = configPath + ": fewer than six lines";
    return false;
  }
  Visit.DropFileDir = lines[0];
  Visit.BbsNameText = WithoutControls(lines[1]);
  return true;
}

bool ConvertDoorSys(const std::string& dropDir, int node, const std::string& sysopFirst,
                    const std::string& sysopLast, const std::string& bbsName, std::string* err) {
  std::string doorSys = DosResolve(dropDir, "DOOR.SYS");
  std::vector<std::string> in;
  if (!DosReadLines(doorSys, &in, err)) return false;
  if (static_cast<int>(in.size()) < DoorSysLines) {
    *err = doorSys + ": fewer than 31 lines";
    return false;
  }
  // Lines by their number in DOOR.SYS, counted from 1.
  auto line = [&in](int n) -> const std::string& { return in[static_cast<size_t>(n - 1)]; };
  std::string speed = line(1) == "COM0:" ? "0" : line(2);
  size_t bits = line(3).find_first_not_of(' ');
  std::string dataBits = bits == std::string::npos ? "" : line(3).substr(bits);
  std::string first, last;
  SplitName(line(10), &first, &last);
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
                      const std::string& sysopLast, const std::string& bbsName, Door32Line* door32,
                      std::string* err) {
  std::string path = DosResolve(dropDir, "DOOR32.SYS");
  std::vector<std::string> in;
  if (!DosReadLines(path, &in, err)) return false;
  if (static_cast<int>(in.size()) < Door32Lines) {
    *err = path + ": fewer than 11 lines";
    return false;
  }
  // Lines by their number in DOOR32.SYS, counted from 1.
  auto line = [&in](int n) -> const std::string& { return in[static_cast<size_t>(n - 1)]; };
  Door32Line read;
  if (!LineNumber(line(1), &read.commType) || read.commType < 0 || read.commType > 2) {
    *err = path + ": line 1 is no comm type (0 local, 1 serial, 2 telnet)";
    return false;
  }
  if (read.commType != 0 && (!LineNumber(line(2), &read.handle) || read.handle < 0)) {
    *err = path + ": line 2 is no handle (a descriptor number)";
    return false;
  }
  bool local = read.commType == 0;
  // The alias stands in for a real name the BBS left empty.
  std::string name = TrimBlanks(line(6)).empty() ? line(7) : line(6);
  std::string first, last;
  SplitName(name, &first, &last);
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

DorinfoResult ReadDorinfo() {
  std::string path = DosResolve(Visit.DropFileDir, DorinfoName(Visit.Node));
  int found = 0;
  FileHasData(path, &found);
  if (found != 1) return DorinfoResult::Missing;
  std::vector<std::string> lines;
  std::string err;
  if (!DosReadLines(path, &lines, &err)) return DorinfoResult::Unreadable;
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

void FileHasData(const std::string& path, int* flag) {
  if (path.empty()) return;
  // Opened for reading only: a drop file the door may not write is still found.
  if (!DosFileExists(path)) return;
  std::string err;
  int fd = DosOpenRead(path, &err);
  if (fd < 0) return;
  int64_t length = DosLength(fd);
  DosClose(fd);
  if (length < 0) return;  // unreadable: never delete what could not be measured
  if (length == 0) {
    // An empty file goes, as on DOS; a link stays, or the node would lose the
    // file it shares with other nodes while that is empty.
    if (DosLinkTarget(path) == path) DosDelete(path, &err);
    return;
  }
  *flag = 1;
}

std::string NameCase(const std::string& name) {
  std::string out = name;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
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

std::string CallerGreetingName() {
  std::string first = CallerFirstName();
  return first.empty() ? CallerLastName() : first;
}

std::string BbsName() { return Visit.BbsNameText; }
