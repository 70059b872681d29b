#pragma once
// A caller's UTF-8 as the door's code page 437: every character CP437 has
// above 127 becomes its byte, ASCII passes as it is, and what CP437 lacks, or
// is no well-formed UTF-8 at all, is dropped without a trace.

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
