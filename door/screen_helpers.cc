#include "door/screen_helpers.h"

#include "common/records.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"

int CenteringBlanks(double length) {
  // Halves go to the even count (31 characters give 24 blanks, not 25).
  long blanks = RoundHalfEven(40.0 - length / 2.0);
  return blanks < 0 ? 0 : static_cast<int>(blanks);
}

void PrintLine(const std::string& text) { DoorPrint(text + DoorNewline()); }

void CenterLine(const std::string& text) {
  // Every character counts, a line end inside the text included.
  DoorPrint(
      std::string(static_cast<size_t>(CenteringBlanks(static_cast<double>(text.size()))), ' ') +
      text);
  DoorBlankLines(1);
}

void ClearToEol() {
  DoorPrint("\x1b[0K");  // ESC[0K: erase to end of line
}

void GotoXY(int row, int col) {
  // ESC[row;colH: cursor position, numbers without sign or leading blank.
  DoorPrint("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

void PressEnterToContinue() {
  DoorPrint(std::string(HiCyan) + "Press " + HiBlue + "[" + HiWhite + "ENTER" + HiBlue + "]" +
            HiCyan + " to continue.");
  while (DoorGetKey() != DoorKeyEnter) {
  }
}

namespace {

std::string WithoutOuterBlanks(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

}  // namespace

bool SameName(const std::string& stored, const std::string& name) {
  // Older versions stored a one-word name with a blank before or after it,
  // and every version cuts a long name to the field. A caller without a name
  // owns no blank ad and reads no blank-addressed message.
  std::string caller = AsciiUpperText(WithoutOuterBlanks(name.substr(0, NameWidth)));
  if (caller.empty()) return false;
  return AsciiUpperText(WithoutOuterBlanks(stored.substr(0, NameWidth))) == caller;
}

int TypedRecordNumber(const std::string& answer) {
  double v = NumericValue(answer);
  if (!(v > -32768.0 && v < 32768.0)) return 0;
  return static_cast<int>(RoundHalfEven(v));
}
