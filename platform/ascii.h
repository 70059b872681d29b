#pragma once
// The letter case of ASCII letters alone: CP437's own letters above 127 keep
// theirs, as DOS keeps them apart in names.

#include <string>

/// 'a'..'z' as 'A'..'Z'; every other code (a CP437 byte, a key code) as it is.
int AsciiUpper(int c);
/// 'A'..'Z' as 'a'..'z'; every other code as it is.
int AsciiLower(int c);
/// `text` with every ASCII letter a capital.
std::string AsciiUpperText(std::string text);
/// `text` with every ASCII letter small.
std::string AsciiLowerText(std::string text);
