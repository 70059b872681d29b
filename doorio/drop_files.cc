#include "doorio/drop_files.h"

#include <vector>

#include "doorio/gateway.h"
#include "platform/dos.h"
#include "platform/log.h"
#include "platform/screen.h"

std::string DropFileDir;
std::string BbsNameText;
std::string SysopFirstText;
std::string SysopLastText;
std::string ComPortText;
std::string BaudText;
std::string CallerFirstText;
std::string CallerLastText;
std::string CallerCity;
std::string GraphicsFlag;
std::string SecurityText;
std::string MinutesLeftText;

namespace {

constexpr int DoorSysLines = 31;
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

[[noreturn]] void DorinfoNotice(const std::string& text) {
  LogError(text);
  EndWithLocalNotice(text, 8, 16, 3, true, ExitStartFailed);
}

}  // namespace

void ResetDropFiles() {
  DropFileDir.clear();
  BbsNameText.clear();
  SysopFirstText.clear();
  SysopLastText.clear();
  ComPortText.clear();
  BaudText.clear();
  CallerFirstText.clear();
  CallerLastText.clear();
  CallerCity.clear();
  GraphicsFlag.clear();
  SecurityText.clear();
  MinutesLeftText.clear();
}

bool ReadDoorConfig(const std::string& configPath, std::string* err) {
  ScreenSetWindow(&ConsoleScreen, 1, 1, ScreenRows, ScreenCols);
  ScreenClearWindow(&ConsoleScreen);
  std::vector<std::string> lines;
  if (!DosReadLines(configPath, &lines, err)) return false;
  if (lines.size() < 6) {
    *err = configPath + ": fewer than six lines";
    return false;
  }
  DropFileDir = lines[0];
  BbsNameText = WithoutControls(lines[1]);
  return true;
}

bool ConvertDoorSys(const std::string& dropDir, const std::string& sysopFirst,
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
  const std::string& name = line(10);
  size_t blank = name.find(' ');
  std::string first = blank == std::string::npos ? "" : name.substr(0, blank + 1);
  std::string last = blank == std::string::npos ? name : name.substr(blank + 1);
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
  return DosWriteLines(DosResolve(dropDir, "DORINFO1.DEF"), out, err);
}

void ReadDorinfo() {
  std::string path = DosResolve(DropFileDir, "DORINFO1.DEF");
  int found = 0;
  FileHasData(path, &found);
  if (found != 1) DorinfoNotice("Could not find Dorinfo1.def.  Exiting back to BBS!");
  std::vector<std::string> lines;
  std::string err;
  if (!DosReadLines(path, &lines, &err)) {
    DorinfoNotice("Could not read Dorinfo1.def.  Exiting back to BBS!");
  }
  if (static_cast<int>(lines.size()) < DorinfoLines) {
    DorinfoNotice("Dorinfo1.def is incomplete.  Exiting back to BBS!");
  }
  // Line n of the file, counted from 1.
  auto line = [&lines](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  SysopFirstText = NameItem(line(2));
  SysopLastText = NameItem(line(3));
  ComPortText = FirstItem(line(4));
  BaudText = FirstItem(line(5));
  CallerFirstText = NameItem(line(7));
  CallerLastText = NameItem(line(8));
  CallerCity = line(9);
  GraphicsFlag = FirstItem(line(10));
  SecurityText = FirstItem(line(11));
  MinutesLeftText = FirstItem(line(12));
  if (BaudText == "0 BAUD") BaudText = "     Local";
  if (GraphicsFlag == "2") GraphicsFlag = "1";
  SetPortFromText(ComPortText);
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

std::string CallerFirstName() { return NameCase(CallerFirstText); }

std::string CallerLastName() { return NameCase(CallerLastText); }

std::string SysopFirstName() { return NameCase(SysopFirstText); }

std::string CallerName() { return CallerFirstName() + " " + CallerLastName(); }

std::string BbsName() { return BbsNameText; }
