// A caller's UTF-8 made code page 437, strict (a UTF-8 line) and not (keys
// taken as either UTF-8 or CP437). Properties, whatever reads the bytes
// arrive in: the code page bytes are the same as from one read and the same
// start of a character is held; what is held is a lead byte and fewer
// continuation bytes than it asks for; every ASCII byte comes through, in
// order, however ill-formed the bytes around it; the bytes above 127 sent as
// the UTF-8 of their PC characters, between ASCII, come back exactly; and
// strict, the code page bytes are those of the well-formed characters alone,
// as Unicode's table of well-formed sequences tells them, nothing of a broken
// or over-long one.
//
// Input: one byte seeding the lengths of the reads, then the caller's bytes.

#include <string>

#include "fuzz/fuzz.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

std::string Ascii(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
  }
  return out;
}

void CheckHeld(const Utf8Decoder& d) {
  if (d.held.empty()) return;
  unsigned char lead = static_cast<unsigned char>(d.held[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  FuzzCheck(lead >= 0xC2 && lead <= 0xF4, "a byte that starts no character held");
  FuzzCheck(d.held.size() < length, "a whole character held");
  for (size_t k = 1; k < d.held.size(); ++k)
    FuzzCheck((static_cast<unsigned char>(d.held[k]) & 0xC0) == 0x80,
              "a held byte continues nothing");
}

// The strict decoding worked out afresh: a character whose bytes Unicode's
// table allows (no over-long form, no surrogate, nothing past U+10FFFF) is its
// CP437 byte when it has one above 127; any other byte above 127 is nothing.
std::string WellFormed(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    if (c >= 0xE0 && c <= 0xEF) n = 3;
    if (c >= 0xF0 && c <= 0xF4) n = 4;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
    bool whole = n > 0 && i + n <= s.size();
    char32_t u = c & (0x7F >> n);
    for (size_t k = 1; whole && k < n; ++k) {
      unsigned char b = static_cast<unsigned char>(s[i + k]);
      whole = k == 1 ? b >= low && b <= high : (b & 0xC0) == 0x80;
      u = (u << 6) | (b & 0x3F);
    }
    if (!whole) {
      ++i;
      continue;
    }
    int code = UnicodeToCp437(u);
    if (code >= 0x80) out.push_back(static_cast<char>(code));
    i += n;
  }
  return out;
}

// The bytes through a decoder in reads of 1 to 7 bytes.
std::string InReads(const std::string& bytes, unsigned seed, Utf8Decoder* d) {
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = FuzzReadLength(&seed, 7, bytes.size() - at);
    Utf8ToCp437(d, bytes.data() + at, n, &out);
    CheckHeld(*d);
    at += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned seed = FuzzByte(&in);
  std::string bytes = FuzzRest(&in);

  std::string sent;
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    sent += u < 0x80 ? std::string(1, c) : Cp437ToUtf8(u);
  }
  for (bool strict : {false, true}) {
    Utf8Decoder whole;
    whole.strict = strict;
    std::string once;
    Utf8ToCp437(&whole, bytes.data(), bytes.size(), &once);
    CheckHeld(whole);
    Utf8Decoder split;
    split.strict = strict;
    std::string pieces = InReads(bytes, seed, &split);
    FuzzCheck(pieces == once, "the reads changed the code page bytes");
    FuzzCheck(split.held == whole.held, "the reads changed what is held");
    FuzzCheck(Ascii(once) == Ascii(bytes), "an ASCII byte lost or made up");
    if (strict) FuzzCheck(once == WellFormed(bytes), "strict, bytes of no character came through");

    Utf8Decoder back;
    back.strict = strict;
    FuzzCheck(InReads(sent, seed, &back) == bytes && back.held.empty(),
              "a PC character sent as UTF-8 did not come back");
  }
  return 0;
}
