// The door's start-up files as a BBS or a SysOp may leave them: the
// configuration file, DOOR.SYS or DOOR32.SYS, and DORINFO1.DEF, through the
// configuration reader, the converters and the DORINFO1.DEF reader in the
// order the door's start runs them. Properties: the configuration is refused
// exactly when it has fewer than six lines; a conversion fails when its file
// is missing or short, and otherwise writes a DORINFO1.DEF of twelve lines
// that the reader takes, its caller's names without blanks at their ends and
// a name of one word a first name; DOOR32.SYS's line is a comm type of 0, 1 or 2 with a
// descriptor (or -1) for 1 and 2, and its local visit is COM0; the reader tells a
// missing or empty file from a short one and sets no visit value for either;
// the visit values read are sane: the port is one the driver knows and agrees
// with local mode, names and the BBS name hold no control code and no blanks
// around them, items hold no comma, the normalised values are normalised, the
// city is its line whole.
//
// Input: the three files in that order, separated by NUL bytes; the second is
// DOOR32.SYS when the configuration's sixth line asks for it. The
// configuration's first line, the drop-file directory, is replaced by the
// directory the target works in. A configuration of an odd length asks for
// handles (--name handle), of an even one for real names.

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "fuzz/fuzz.h"
#include "platform/ascii.h"
#include "platform/dos.h"

namespace {

// A text file's lines as the door reads them: Ctrl-Z ends the text, lines end
// at LF, a CR before the LF is not part of the line.
std::vector<std::string> Lines(std::string text) {
  size_t end = text.find('\x1a');
  if (end != std::string::npos) text.resize(end);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t lf = text.find('\n', start);
    size_t stop = lf == std::string::npos ? text.size() : lf;
    size_t length = stop - start;
    if (length > 0 && text[stop - 1] == '\r') --length;
    lines.push_back(text.substr(start, length));
    start = stop + 1;
  }
  return lines;
}

bool HasControl(const std::string& s) {
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return true;
  }
  return false;
}

bool Trimmed(const std::string& s) {
  return s.empty() ||
         (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t');
}

void CheckName(const std::string& name) {
  FuzzCheck(!HasControl(name), "a name keeps a control code");
  FuzzCheck(Trimmed(name), "a name keeps blanks around it");
}

void CheckItem(const std::string& item) {
  FuzzCheck(item.find(',') == std::string::npos, "an item runs past its comma");
  FuzzCheck(Trimmed(item), "an item keeps blanks around it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterEmptyDir();
  ResetDropFiles();
  ResetGateway();
  FuzzInput in{data, size};
  std::vector<std::string> files = FuzzSplit(FuzzRest(&in), '\0', 3);
  char cwd[4096];
  FuzzCheck(getcwd(cwd, sizeof cwd) != nullptr, "no working directory");

  std::string& config = files[0];
  size_t lf = config.find('\n');
  if (lf == std::string::npos) lf = config.size();
  config.replace(0, lf > 0 && config[lf - 1] == '\r' ? lf - 1 : lf, cwd);
  FuzzWriteFile("swapola.cfg", config);
  // Drop-file names are matched ignoring letter case.
  bool lower = files[1].size() % 2 == 1;
  if (!files[2].empty()) FuzzWriteFile(lower ? "Dorinfo1.def" : "DORINFO1.DEF", files[2]);
  std::string dorinfoName = files[2].empty() ? "DORINFO1.DEF"
                            : lower          ? "Dorinfo1.def"
                                             : "DORINFO1.DEF";

  std::vector<std::string> lines = Lines(config);
  std::string err;
  if (lines.size() < 6) {
    FuzzCheck(!ReadDoorConfig("swapola.cfg", &err), "a configuration of fewer than six lines read");
    return 0;
  }
  std::string type = AsciiUpperText(lines[5]);
  if (!files[1].empty()) {
    std::string name = type == "DOOR32" ? "DOOR32.SYS" : "DOOR.SYS";
    FuzzWriteFile(lower ? AsciiLowerText(name) : name, files[1]);
  }
  // The SysOp's name split as the door's start splits it.
  std::string sysopFirst, sysopLast;
  SplitName(lines[3], &sysopFirst, &sysopLast);
  size_t dropLines = files[1].empty() ? 0 : Lines(files[1]).size();
  const CallerNames names = config.size() % 2 == 1 ? CallerNames::Handle : CallerNames::Real;
  bool converted = false;
  if (type == "DOORSYS") {
    converted = ConvertDoorSys(lines[0], 1, sysopFirst, sysopLast, lines[1], names, &err);
    FuzzCheck(converted == (dropLines >= 31),
              "the DOOR.SYS conversion failed or succeeded wrongly");
  } else if (type == "DOOR32") {
    Door32Line line;
    converted = ConvertDoor32Sys(lines[0], 1, sysopFirst, sysopLast, lines[1], names, &line, &err);
    if (dropLines < 11) FuzzCheck(!converted, "a short DOOR32.SYS converted");
    if (converted) {
      FuzzCheck(line.commType >= 0 && line.commType <= 2, "a comm type the door does not know");
      // -1 is the door's standard input and output.
      FuzzCheck(line.commType == 0 || (line.handleRead && line.handle >= -1),
                "a line without a descriptor");
      std::vector<std::string> written = Lines(FuzzReadFile(dorinfoName));
      FuzzCheck(written.size() == 12 && (written[3] == "COM0") == (line.commType == 0),
                "the DOOR32.SYS port is not COM0 exactly for a local visit");
    }
  }
  if (converted) {
    std::vector<std::string> written = Lines(FuzzReadFile(dorinfoName));
    FuzzCheck(written.size() == 12, "the converter did not write twelve lines");
    FuzzCheck(written[0] == lines[1] && written[5] == "0", "the converter's fixed lines are wrong");
    // The names as the reader takes them back: no blanks to drop, and a
    // caller or SysOp of one word has it as the first name.
    for (size_t first : {size_t{1}, size_t{6}}) {
      FuzzCheck(Trimmed(written[first]) && Trimmed(written[first + 1]),
                "a converted name keeps blanks at its ends");
      FuzzCheck(!written[first].empty() || written[first + 1].empty(),
                "a name of one word converted into a last name");
    }
  }
  FuzzCheck(ReadDoorConfig("swapola.cfg", &err), "a configuration of six lines refused");
  FuzzCheck(Visit.DropFileDir == lines[0], "the drop-file directory is not line 1");
  // The BBS name is its line whole, blanks and all, but no control code.
  FuzzCheck(!HasControl(Visit.BbsNameText), "the BBS name keeps a control code");

  std::string dorinfo = FuzzReadFile(dorinfoName);
  std::vector<std::string> entries = Lines(dorinfo);
  DorinfoResult read = ReadDorinfo();
  if (read != DorinfoResult::Read) {
    FuzzCheck(read == (dorinfo.empty() ? DorinfoResult::Missing : DorinfoResult::Incomplete),
              "a drop file refused for the wrong reason");
    FuzzCheck(dorinfo.empty() == !DosFileExists(dorinfoName), "an empty drop file kept");
    FuzzCheck(Visit.ComPortText.empty() && Visit.CallerFirstText.empty(),
              "a refused drop file set visit values");
    return 0;
  }
  FuzzCheck(entries.size() >= 12, "a short drop file read");
  SetPortFromText(Visit.ComPortText);
  FuzzCheck(Gateway.PortNumber >= -1 && Gateway.PortNumber <= 3, "a port the driver does not know");
  FuzzCheck((Gateway.PortNumber == -1) == (IsLocal() == 1), "the port and local mode disagree");
  FuzzCheck((IsLocal() == 1) == (Visit.ComPortText == "COM0"), "local mode is not COM0");
  for (const std::string& name :
       {Visit.SysopFirstText, Visit.SysopLastText, Visit.CallerFirstText, Visit.CallerLastText})
    CheckName(name);
  FuzzCheck(!HasControl(CallerName()), "the caller's name keeps a control code");
  for (const std::string& item :
       {Visit.ComPortText, Visit.GraphicsFlag, Visit.SecurityText, Visit.MinutesLeftText})
    CheckItem(item);
  if (Visit.BaudText != "     Local") CheckItem(Visit.BaudText);
  FuzzCheck(Visit.GraphicsFlag != "2", "graphics 2 is not stored as 1");
  FuzzCheck(Visit.BaudText != "0 BAUD", "0 BAUD is not shown as local");
  FuzzCheck(Visit.CallerCity == entries[8], "the city is not line 9 whole");
  return 0;
}
