#include "platform/utf8.h"

#include "platform/cp437.h"

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes that are no UTF-8: each the CP437 character it is, or nothing.
void Raw(const Utf8Decoder& d, const std::string& bytes, std::string* out) {
  if (!d.strict) out->append(bytes);
}

// One lead byte and its continuation bytes: the CP437 byte of its character
// when it has one above 127; no well-formed character, as Raw has it.
void Emit(const Utf8Decoder& d, const std::string& bytes, std::string* out) {
  char32_t u = 0;
  // Surrogates are no characters.
  if (!Utf8CodePoint(bytes.data(), bytes.size(), &u) || (u >= 0xD800 && u <= 0xDFFF)) {
    Raw(d, bytes, out);
    return;
  }
  int code = UnicodeToCp437(u);
  // The glyphs of the control codes would act as controls: dropped too.
  if (code >= 0x80) out->push_back(static_cast<char>(code));
}

}  // namespace

size_t Utf8LeadLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

bool Utf8CodePoint(const char* bytes, size_t length, char32_t* u) {
  static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (length < 2 || length > 4) return false;
  char32_t v = static_cast<unsigned char>(bytes[0]) & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) v = (v << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
  if (v < Smallest[length] || v > 0x10FFFF) return false;
  *u = v;
  return true;
}

void Utf8ToCp437(Utf8Decoder* d, const char* data, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (d->held.empty()) {
      if (c < 0x80) {
        out->push_back(static_cast<char>(c));
      } else if (Utf8LeadLength(c) != 0) {
        d->held.push_back(static_cast<char>(c));
      } else {
        Raw(*d, std::string(1, static_cast<char>(c)), out);  // a byte that starts nothing
      }
      continue;
    }
    if (!Continuation(c)) {
      // A character broken off: as Raw has it, and this byte afresh.
      Utf8Flush(d, out);
      --i;
      continue;
    }
    d->held.push_back(static_cast<char>(c));
    if (d->held.size() < Utf8LeadLength(static_cast<unsigned char>(d->held[0]))) continue;
    Emit(*d, d->held, out);
    d->held.clear();
  }
}

void Utf8Flush(Utf8Decoder* d, std::string* out) {
  Raw(*d, d->held, out);
  d->held.clear();
}
