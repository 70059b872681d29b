#pragma once
// The SysOp program's screen and keyboard: the colour pair, the ways it
// writes and reads keys and replies, the notice of an empty file, and its two
// ends. Every part of the program works through these.

#include <initializer_list>
#include <string>

#include "common/data_file.h"
#include "common/exit_status.h"
#include "platform/screen.h"

/// A box character as a text, for the screen writes.
inline std::string Box(char c) { return std::string(1, c); }

/// How the program writes (owned by console.cc).
struct SysopConsoleState {
  /// True when the program writes plain text lines instead of a screen (an
  /// unattended purge whose output is not a terminal).
  bool PlainOutput = false;
};
extern SysopConsoleState SysopConsole;

/// Back to program start: screen output, the screen blank.
void ResetSysopConsole();

/// Sets the current colour pair: a PC colour (PcBlack...PcHiWhite of
/// platform/screen.h) on a plain one (PcBlack...PcGrey).
void SetColor(int fg, int bg);
/// Blanks the screen in the current background; cursor to row 1, column 1.
void ClearScreen();
/// Writes text at the cursor without a line end. Every byte shows as its
/// CP437 glyph, so stored fields cannot move the cursor.
void WriteText(const std::string& text);
/// Writes text at (row, col), 1-based, without a line end.
void WriteAt(int row, int col, const std::string& text);
/// Moves the cursor to (row, col), 1-based.
void MoveTo(int row, int col);
/// Writes text, then moves to column 1 of the next row (scrolling at the bottom).
void WriteLine(const std::string& text);
/// A whole number written between texts: " 5 ", " 12 ", "-3 ".
std::string NumberBetween(long n);
/// One piece of a screen line: text in colour `fg` on black.
struct ColorRun {
  int fg;
  std::string text;
};
/// Writes the pieces in turn, each in its colour, then the line end. The last
/// piece's colour stays in force.
void WriteRuns(std::initializer_list<ColorRun> runs);

/// Waits for a key: the character code (EnterChar, BackspaceChar, EscapeChar
/// of platform/keys.h), or 256 x scan code for an extended key.
int WaitKey();
/// Reads one echoed line at the cursor, ended by Enter; Backspace corrects.
/// Afterwards the cursor is at column 1 of the next row.
std::string ReadReply();
/// Reads a whole number (16-bit signed) like ReadReply; an empty line gives 0.
/// A reply without a number, or outside the range, is asked again.
int ReadNumber();
/// "Press Enter to continue;" at the cursor, or at (row, col), then a reply
/// that is thrown away.
void ContinuePrompt();
void ContinuePrompt(int row, int col);
/// The notice of a data file without records: `text` at row 11, column `col`
/// in yellow on black, then the continue prompt at row 20, column 1.
void EmptyFileNotice(const std::string& text, int col);
/// Opens data file `name` for reading, for a menu function, and returns its
/// record count (the removals rewrite the file through their own opening).
/// With no records, shows `emptyText` at column `col` through EmptyFileNotice,
/// closes the file again and returns 0. A failure ends the program.
int OpenForMenu(DataFile* f, const char* name, int recordSize, const std::string& emptyText,
                int col);
/// Removes record `n` (of `recordSize` bytes) of data file `name` while it
/// still holds `seen`, the SysOp's choice: true once it is removed. When
/// another program changed that record meanwhile nothing is removed,
/// `changedText` is shown at column `col` as EmptyFileNotice shows it, and the
/// result is false, so that the SysOp is asked again. A failure ends the
/// program.
bool RemoveSeenRecord(const char* name, int recordSize, int n, const void* seen,
                      const std::string& changedText, int col);
/// The two ends of the program; nothing else exits.
/// The orderly end: the screen shown, the terminal restored, exit with `status`.
[[noreturn]] void SysopEnd(ExitStatus status);
/// The end after a failure: the terminal restored, then `why` (naming the file
/// and the reason for a file failure) on standard error, exit with ExitFailure.
[[noreturn]] void SysopFail(const std::string& why);
/// The listings: every record of data file `name` in turn, given to `show`
/// with its number; with none, `emptyText` as OpenForMenu shows it.
template <typename Record>
void ShowEachRecord(const char* name, const std::string& emptyText,
                    void (*show)(const Record& record, int recordNo)) {
  DataFile f;
  int count = OpenForMenu(&f, name, sizeof(Record), emptyText, 25);
  for (int n = 1; n <= count; ++n) {
    Record r;
    std::string err;
    if (!DataFileRead(f, n, &r, &err)) SysopFail(err);
    show(r, n);
  }
  DataFileClose(&f);
}
