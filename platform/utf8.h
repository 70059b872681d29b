#pragma once
// A caller's UTF-8 keys as the door's code page 437: a well-formed character
// that CP437 has above 127 becomes its byte, one that CP437 lacks is dropped,
// ASCII passes as it is. Any other byte above 127 is dropped on a UTF-8 line
// (strict), or is the CP437 character it is where the caller's terminal may
// send either.

#include <string>

/// The start of a character split across reads, held for the rest.
struct Utf8Decoder {
  bool strict = false;  ///< bytes that form no character are dropped, never taken as CP437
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
/// The held start of a character that never came whole: its CP437 bytes onto
/// `out`, or nothing when strict.
void Utf8Flush(Utf8Decoder* d, std::string* out);
