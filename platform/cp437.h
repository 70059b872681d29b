#pragma once
// Code page 437 as Unicode: how the PC's characters look on a UTF-8 terminal.

#include <string>

/// The Unicode code point the PC shows for CP437 code c (0 shows as a blank).
char32_t Cp437ToUnicode(unsigned char c);
/// The same as UTF-8 bytes.
std::string Cp437ToUtf8(unsigned char c);
/// A whole CP437 text as UTF-8.
std::string Cp437TextToUtf8(const std::string& text);
/// The CP437 code for a code point, or -1 when CP437 has none.
int UnicodeToCp437(char32_t u);
