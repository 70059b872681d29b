#pragma once
// Small screen operations and text rules shared by the door's screens.

#include <string>

/// The blanks that centre a text of `length` characters in 80 columns:
/// 40 - length / 2, halves to even, none when that is negative.
int CenteringBlanks(double length);
/// The text, then one line end (counted, after the time update, as
/// DoorNewline does).
void PrintLine(const std::string& text);
/// The text centred in 80 columns, then one line end.
void CenterLine(const std::string& text);
/// ESC[0K: erases from the cursor to the end of its line.
void ClearToEol();
/// ESC[row;colH; both counted from 1.
void GotoXY(int row, int col);
/// "Press [ENTER] to continue." and waits for Enter.
void PressEnterToContinue();
/// Whether a stored name (an entrant, an addressee) names the caller `name`:
/// both cut to the field's width (NameWidth), blanks before and after either
/// ignored, a-z compared in upper case. An empty `name` names nobody.
bool SameName(const std::string& stored, const std::string& name);
/// The digits a typed record number may have: as many as the largest (32767).
constexpr int RecordNumberDigits = 5;
/// A typed record number, rounded halves to even; 0 when the text reads as a
/// value no record number can hold, so that none leaves the 16-bit range.
int TypedRecordNumber(const std::string& answer);
