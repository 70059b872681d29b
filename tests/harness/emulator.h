#pragma once
// An 80 x 25 terminal emulator (libvterm) that the tests read the programs'
// screens through, and CP437 as the emulator shows it. Its CP437 is its own,
// so that the tests do not read the screens through the code they test.

#include <string>

constexpr int EmulatorRows = 25;
constexpr int EmulatorCols = 80;

/// An 80 x 25 terminal emulator (libvterm) fed with a program's output.
struct Emulator {
  void* vt = nullptr;      ///< VTerm*
  void* screen = nullptr;  ///< VTermScreen*
  bool cp437 = false;      ///< input bytes are CP437 (the caller's line), else UTF-8
};

void EmulatorOpen(Emulator* e, bool cp437);
void EmulatorClose(Emulator* e);
void EmulatorFeed(Emulator* e, const std::string& bytes);
/// Row `row` (1-based) as UTF-8 text, 80 columns, trailing blanks kept.
std::string EmulatorRow(const Emulator& e, int row);
/// The whole screen, 25 rows joined with '\n'.
std::string EmulatorText(const Emulator& e);
/// Cursor position, 1-based.
void EmulatorCursor(const Emulator& e, int* row, int* col);
/// Colour of a cell (1-based): PC colour numbers 0-15 foreground, 0-7
/// background (bold maps to the bright colours), -1 when default.
void EmulatorCellColor(const Emulator& e, int row, int col, int* fg, int* bg);
/// Whether a cell (1-based) blinks.
bool EmulatorCellBlinks(const Emulator& e, int row, int col);
/// Finds `text` (UTF-8) on one row: true with its 1-based row and column.
bool EmulatorFind(const Emulator& e, const std::string& text, int* row, int* col);
/// CP437 text as UTF-8 (so tests can compare what the emulator shows).
std::string Utf8(const std::string& cp437);
