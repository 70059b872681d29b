#include "door/screen_helpers.h"

#include "common/numbers.h"
#include "doorio/doorio.h"
#include "platform/dos.h"

void CenterLine(const std::string& text) {
  // Every character counts, a line end inside the text included; halves go to
  // the even count (31 characters give 24 blanks, not 25).
  long blanks = RoundHalfEven(40.0 - static_cast<double>(text.size()) / 2.0);
  if (blanks < 0) blanks = 0;
  DoorPrint(std::string(static_cast<size_t>(blanks), ' ') + text);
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
  while (DoorGetKey() != 13) {
  }
}

int FileExists(const std::string& path) {
  // A missing file would be created and deleted again; not creating it at all
  // leaves the same trace (none) and touches nothing the path may point into.
  if (path.empty() || !DosFileExists(path)) return 0;
  std::string err;
  // Read-only: a configuration file the door may read but not write is there.
  int fd = DosOpenRead(path, &err);
  if (fd < 0) return 0;
  int64_t length = DosLength(fd);
  DosClose(fd);
  if (length == 0) {
    DosDelete(path, &err);
    return 0;
  }
  return length > 0 ? 1 : 0;
}
