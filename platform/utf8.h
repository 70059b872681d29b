#pragma once
// A caller's keys as the door's code page 437, whichever the caller's terminal
// sends: a well-formed UTF-8 character that CP437 has above 127 becomes its
// byte, one that CP437 lacks is dropped, ASCII passes as it is, and any other
// byte above 127 is the CP437 character it is.

#include <string>

/// The start of a character split across reads, held for the rest.
struct Utf8Decoder {
  std::string held;
};

/// The byte count of the UTF-8 character a lead byte starts; 0 for a byte that
/// cannot start one (a continuation byte, the 5- and 6-byte forms, C0, C1, F5-FF).
size_t Utf8LeadLength(unsigned char c);
/// The code point of one whole character: `length` bytes, a lead byte and its
/// continuation bytes. False for an over-long form or one past Unicode.
bool Utf8CodePoint(const char* bytes, size_t length, char32_t* u);

/// Decodes `size` bytes onto `out`; a character not yet complete stays held.
void Utf8ToCp437(Utf8Decoder* d, const char* data, size_t size, std::string* out);
/// The held start of a character that never came whole, as CP437 bytes onto `out`.
void Utf8Flush(Utf8Decoder* d, std::string* out);
