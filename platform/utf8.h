#pragma once
// A caller's UTF-8 as the door's code page 437: every character CP437 has
// above 127 becomes its byte, ASCII passes as it is, and what CP437 lacks, or
// is no well-formed UTF-8 at all, is dropped without a trace.

#include <string>

/// The start of a character split across reads, held for the rest.
struct Utf8Decoder {
  std::string held;
};

/// Decodes `size` bytes onto `out`; a character not yet complete stays held.
void Utf8ToCp437(Utf8Decoder* d, const char* data, size_t size, std::string* out);
