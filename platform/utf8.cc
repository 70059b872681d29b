#include "platform/utf8.h"

#include "platform/cp437.h"

namespace {

// The length of the character a lead byte starts: 0 for a byte that cannot
// start one (a continuation byte, the 5- and 6-byte forms, C0, C1, F5-FF).
size_t LeadLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One whole, checked character: its CP437 byte when it has one above 127.
void Emit(char32_t u, size_t length, std::string* out) {
  static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < Smallest[length] || u > 0x10FFFF) return;  // over-long, or past Unicode
  if (u >= 0xD800 && u <= 0xDFFF) return;            // surrogates are no characters
  int code = UnicodeToCp437(u);
  // The glyphs of the control codes would act as controls: dropped too.
  if (code >= 0x80) out->push_back(static_cast<char>(code));
}

}  // namespace

void Utf8ToCp437(Utf8Decoder* d, const char* data, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (d->held.empty()) {
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
      } else if (LeadLength(c) != 0) {
        d->held.push_back(static_cast<char>(c));
      }
      continue;  // a stray continuation or a byte that starts nothing: dropped
    }
    if (!Continuation(c)) {
      // A character broken off: dropped, and this byte starts afresh.
      d->held.clear();
      --i;
      continue;
    }
    d->held.push_back(static_cast<char>(c));
    size_t length = LeadLength(static_cast<unsigned char>(d->held[0]));
    if (d->held.size() < length) continue;
    char32_t u = static_cast<unsigned char>(d->held[0]) & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      u = (u << 6) | (static_cast<unsigned char>(d->held[k]) & 0x3F);
    d->held.clear();
    Emit(u, length, out);
  }
}
