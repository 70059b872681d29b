/*
 * Changes the case of ASCII letters by plain range tests, whatever the locale.
 */
#include "platform/ascii.h"

int AsciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int AsciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

std::string AsciiUpperText(std::string text) {
  // Where char is signed, bytes above 127 arrive negative and pass unchanged.
  for (char& c : text) c = static_cast<char>(AsciiUpper(c));
  return text;
}

std::string AsciiLowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(AsciiLower(c));
  return text;
}
