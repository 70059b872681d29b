#pragma once
// Small screen operations shared by the door's screens.

#include <string>

/// The text centred in 80 columns (40 - length / 2 blanks, halves to even, none
/// when negative), then one line end.
void CenterLine(const std::string& text);
/// ESC[0K: erases from the cursor to the end of its line.
void ClearToEol();
/// ESC[row;colH; both counted from 1.
void GotoXY(int row, int col);
/// "Press [ENTER] to continue." and waits for Enter.
void PressEnterToContinue();
/// 1 when the file exists and is longer than zero bytes; an empty file is
/// deleted, a missing one left missing.
int FileExists(const std::string& path);
