#pragma once
// Code page 437 as Unicode: how the PC's characters look on a UTF-8 terminal.

#include <string>

/// The Unicode code point the PC shows for CP437 code c (0 shows as a blank).
char32_t Cp437ToUnicode(unsigned char c);
/// The same as UTF-8 bytes.
std::string Cp437ToUtf8(unsigned char c);
/// The CP437 code for a code point, or -1 when CP437 has none.
int UnicodeToCp437(char32_t u);
/// A printable ASCII look-alike of code c, for a terminal that shows nothing
/// else: "e" for an e with an accent, "+" for a box corner, " " for 0.
char Cp437ToAscii(unsigned char c);
/// The VT100 line-drawing character that stands for code c ("q" for the
/// horizontal rules, "l" for top-left corners), or 0 when there is none.
char Cp437ToLineDrawing(unsigned char c);
