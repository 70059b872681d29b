/*
 * Takes the door from its command line to the main menu. The configuration file is read first,
 * then the drop file's directory and type are settled, with command line options going before the
 * configuration. Two of the three types are converted before the door layer starts. Until then a
 * failure ends the program with a notice on the local screen; afterwards the screens run in a
 * fixed order, from the introduction through the mail check to the menu.
 */
#include "door/startup.h"

#include <vector>

#include "common/records.h"
#include "door/door_state.h"
#include "door/leave_message.h"
#include "door/mail_check.h"
#include "door/main_menu.h"
#include "door/screen_helpers.h"
#include "door/search_items.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/log.h"

namespace {

const std::string Blanks12(12, ' ');

// Exactly 55 characters: the title, then our credit, padded with blanks.
std::string TitleText() {
  std::string t = "  Swapola v2.2  (C) 1990-2026 the Swapola developers";
  // The text is 52 characters long, so three blanks are added. A longer one would be cut at 55,
  // which keeps the right border in column 69 either way.
  t.resize(55, ' ');
  return t;
}

// A failure before the door layer is up: the notice goes to the local screen
// only, the modem is untouched.
[[noreturn]] void StartFailure(const std::string& notice) {
  LogError(notice);
  EndWithLocalNotice({.text = notice + "\r\n\r\n", .status = ExitFailure});
}

}  // namespace

void RunDoor(const DoorCommand& command) {
  DoorTakeSettings(command.settings, command.node);
  const std::string& args = command.args;
  // Leading blanks are dropped, trailing ones stay part of the path. Arguments of nothing but
  // blanks give an empty path and the same notice as a missing file.
  size_t start = args.find_first_not_of(' ');
  std::string path = start == std::string::npos ? "" : args.substr(start);
  const std::string missing = "Error!  Couldn't find the configuration file: " + path;
  if (path.empty() || !FileHasData(path)) StartFailure(missing);
  // Read once: the door layer keeps lines 1 and 2, the start takes the rest.
  std::vector<std::string> lines;
  std::string err;
  if (!ReadDoorConfig(path, &err, &lines)) {
    // One that could not be read says why: a link another user made, a file
    // that never ends.
    StartFailure(lines.empty()
                     ? "Error!  " + err
                     : "Error!  The configuration file has fewer than six lines: " + path);
  }
  std::string sysopFirst, sysopLast;
  // `lines` counts from 0, so this is the file's fourth line and `lines[5]` the sixth. The indexes
  // rely on `ReadDoorConfig` having failed for a shorter file.
  SplitName(lines[3], &sysopFirst, &sysopLast);
  // One configuration may serve every node and every kind of drop file: -d
  // names the node's directory, --drop-file the file itself.
  std::string dropDir = command.dropDir.empty() ? lines[0] : command.dropDir;
  std::string dorinfoFile;
  // The whole line is compared, blanks included: "doorsys" matches, " DOORSYS" does not. Any
  // unknown word, or an empty line, means Dorinfo.
  std::string type = AsciiUpperText(lines[5]);
  DropFileType kind = type == "DOORSYS"  ? DropFileType::DoorSys
                      : type == "DOOR32" ? DropFileType::Door32
                                         : DropFileType::Dorinfo;
  if (!command.dropFile.empty()) {
    std::string name;
    // This replaces the directory chosen above, so --drop-file wins over -d as well as over the
    // configuration. The name is kept for a Dorinfo file only; the other types go through a
    // converter.
    SplitPath(command.dropFile, &dropDir, &name);
    DropFileTypeOfName(name, &kind);
    if (kind == DropFileType::Dorinfo) dorinfoFile = name;
  }
  if (kind == DropFileType::DoorSys) {
    if (!ConvertDoorSys(dropDir, command.node, sysopFirst, sysopLast, lines[1], command.names,
                        &err)) {
      StartFailure("Error!  " + err);
    }
  }
  if (kind == DropFileType::Door32) {
    Door32Line line;
    // The line is handed to the door layer only after the conversion has filled it; `err` tells of
    // whichever step failed.
    if (!ConvertDoor32Sys(dropDir, command.node, sysopFirst, sysopLast, lines[1], command.names,
                          &line, &err) ||
        !DoorTakeDoor32Line(line, &err)) {
      StartFailure("Error!  " + err);
    }
  }
  // `DoorStart` takes no arguments, so what was settled above is put into `Visit` before the call.
  Visit.DropFileDir = dropDir;
  Visit.DorinfoFile = dorinfoFile;
  Visit.Node = command.node;
  DoorStart();

  ResetDoor();
  ShowIntro();
  MailCheck();
  // `RunDoor` is declared as never returning, so the menu has to end the program itself.
  MainMenu();
}

// The title box takes rows 2 to 4, the text box rows 7 to 15 and the prompt row 19; the blank
// lines between them set these places.
void ShowIntro() {
  DoorCls();
  DoorBlankLines(1);
  DoorAnsi(HiBlue);
  DoorPrint(Blanks12 + BoxTopLeft + std::string(55, BoxHorizontal) + BoxTopRight + DoorNewline());
  DoorPrint(Blanks12 + BoxVertical + HiCyan + TitleText() + HiBlue + BoxVertical + DoorNewline());
  DoorPrint(Blanks12 + BoxBottomLeft + std::string(55, BoxHorizontal) + BoxBottomRight +
            DoorNewline());
  DoorBlankLines(2);
  DoorAnsi(HiBlue);
  // Each text is padded to 73 characters, the length of the frame's horizontal line. A line of
  // another length would push the right border out of column 77.
  const std::string top[] = {
      "  Welcome, to the Nimbulon Trade Door.  This is a door which allows you  ",
      "  to post items for sale, trade or browse through the list of items for  ",
      "  sale or trade.                                                         ",
  };
  const std::string bottom[] = {
      "  It also has the ability to leave a message to another user, which is   ",
      "  for replying to another user about something he or she left for sale   ",
      "  or trade.                                                              ",
  };
  const std::string edge = std::string("  ") + BoxVertical;
  // The corner is made a string first, because adding a character to a literal would move the
  // pointer instead of joining text.
  DoorPrint("  " + std::string(1, BoxTopLeft) + std::string(73, BoxHorizontal) + BoxTopRight +
            DoorNewline());
  for (const std::string& t : top) {
    DoorPrint(edge + HiYellow + t + HiBlue + BoxVertical + DoorNewline());
  }
  // Two blanks, 69 rule characters and two blanks again make the 73 cells.
  DoorPrint(edge + HiCyan + "  " + std::string(69, RuleLine) + HiBlue + "  " + BoxVertical +
            DoorNewline());
  for (const std::string& t : bottom) {
    DoorPrint(edge + HiYellow + t + HiBlue + BoxVertical + DoorNewline());
  }
  DoorPrint("  " + std::string(1, BoxBottomLeft) + std::string(73, BoxHorizontal) + BoxBottomRight +
            DoorNewline());
  DoorBlankLines(3);
  PressEnterToContinue();
}

void ResetDoor() {
  ResetMainMenu();
  ResetSearch();
  ResetDoorState();
  ResetMessageEditor();
}
