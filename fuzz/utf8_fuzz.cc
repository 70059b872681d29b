// A caller's UTF-8 made code page 437. Properties, whatever reads the bytes
// arrive in: the code page bytes are the same as from one read and the same
// start of a character is held; what is held is a lead byte and fewer
// continuation bytes than it asks for; every ASCII byte comes through, in
// order, however ill-formed the bytes around it; and the bytes above 127 sent
// as the UTF-8 of their PC characters, between ASCII, come back exactly.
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

  Utf8Decoder whole;
  std::string once;
  Utf8ToCp437(&whole, bytes.data(), bytes.size(), &once);
  CheckHeld(whole);
  Utf8Decoder split;
  std::string pieces = InReads(bytes, seed, &split);
  FuzzCheck(pieces == once, "the reads changed the code page bytes");
  FuzzCheck(split.held == whole.held, "the reads changed what is held");
  FuzzCheck(Ascii(once) == Ascii(bytes), "an ASCII byte lost or made up");

  std::string sent;
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    sent += u < 0x80 ? std::string(1, c) : Cp437ToUtf8(u);
  }
  Utf8Decoder back;
  FuzzCheck(InReads(sent, seed, &back) == bytes && back.held.empty(),
            "a PC character sent as UTF-8 did not come back");
  return 0;
}
