#pragma once
// The number conventions of both programs: rounding, numbers written as text,
// numbers typed as text.

#include <string>

/// Rounds to the nearest whole number; halves go to the even neighbour
/// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Beyond the range of long: its limits; NaN: 0.
long RoundHalfEven(double value);
/// Rounds halves to even into `*n` when the result lies in the 16-bit signed
/// range; false otherwise (NaN included), `*n` untouched.
bool RoundToInt16(double value, int* n);
/// A number as text: one leading blank when not negative (" 5"), a minus sign
/// otherwise ("-5").
std::string NumberText(long n);
/// A typed number read as a decimal number: leading blanks skipped, reading
/// stops at the first character that cannot continue the number, text without a
/// number reads as 0. An optional decimal point and exponent ("1e3") are read
/// too; a value too large for a double reads as +-DBL_MAX, never infinity.
double NumericValue(const std::string& text);
/// True when `text` is a whole decimal number in the range of int and nothing
/// else (an optional minus sign, digits, no blanks); sets *value.
bool WholeNumberText(const std::string& text, int* value);
