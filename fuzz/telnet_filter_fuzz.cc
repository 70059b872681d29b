// The telnet side of a caller's line. Properties:
// - a caller's stream built of data, commands, negotiations and
//   subnegotiations of any length (far past the protocol's buffer included)
//   gives exactly its data bytes as keys, an escaped 255 as one 255, CR NUL
//   and CR LF as one CR: no byte of a command ever becomes a key;
// - any bytes at all give the same keys and answers however they are cut
//   into reads, and never more keys than bytes;
// - the door's bytes reach the wire as they are, each 255 doubled.
//
// Input: one byte seeding the lengths of the reads, then bytes that are both
// the raw stream and, read as a little program, the built one.

#include <algorithm>
#include <string>

#include "fuzz/fuzz.h"
#include "platform/telnet.h"

namespace {

constexpr char Iac = '\xff';
constexpr unsigned char Se = 240, Sb = 250, Will = 251;
// A subnegotiation of this option would start libtelnet inflating the
// stream; the driver never agrees to compression, so it must not.
constexpr unsigned char Compress2 = 86;
constexpr unsigned char Binary = 0, Echo = 1, Sga = 3;
constexpr size_t MostBuilt = 1 << 16;

// The caller's stream built from `in`; `data` gets the bytes that are data.
std::string Build(FuzzInput* in, std::string* data) {
  std::string wire;
  auto command = [&]() {  // a command of its own: NOP to GA, no option
    wire += Iac;
    wire.push_back(static_cast<char>(241 + FuzzByte(in) % 9));
  };
  auto negotiation = [&]() {
    wire += Iac;
    unsigned verb = FuzzByte(in);
    wire.push_back(static_cast<char>(Will + verb % 4));
    unsigned char option = static_cast<unsigned char>(FuzzByte(in));
    if (verb & 0x80) option = Compress2;
    wire.push_back(static_cast<char>(option));
  };
  while (FuzzLeft(*in)) {
    unsigned op = FuzzByte(in);
    switch (op % 8) {
      case 4:
        command();
        break;
      case 5:
        negotiation();
        break;
      case 6:
      case 7: {
        unsigned char option = static_cast<unsigned char>(FuzzByte(in));
        if (op & 0x20) option = Compress2;
        size_t length = FuzzByte(in) | FuzzByte(in) << 8;
        if (op & 0x80) length *= 4;
        // Past the protocol's buffer a few times over, but no more per input.
        if (wire.size() + length > MostBuilt) length = MostBuilt - std::min(MostBuilt, wire.size());
        std::string pattern = FuzzBytes(in, 1 + FuzzByte(in) % 16);
        wire += Iac;
        wire.push_back(static_cast<char>(Sb));
        wire.push_back(static_cast<char>(option));
        for (size_t i = 0; i < length && !pattern.empty(); ++i) {
          char c = pattern[i % pattern.size()];
          if (c == Iac) wire += Iac;
          wire += c;
        }
        if (op % 8 == 6) {
          wire += Iac;
          wire.push_back(static_cast<char>(Se));
        } else if (op & 0x40) {  // any other command ends it too
          negotiation();
        } else {
          command();
        }
        break;
      }
      default: {
        char c = static_cast<char>(FuzzByte(in));
        if (c == Iac) wire += Iac;
        wire += c;
        *data += c;
        break;
      }
    }
  }
  return wire;
}

// Data bytes as keys: the byte after a CR is dropped when it is NUL or LF.
std::string Keys(const std::string& data) {
  std::string keys;
  bool afterCr = false;
  for (char c : data) {
    if (afterCr && (c == '\0' || c == '\n')) {
      afterCr = false;
      continue;
    }
    afterCr = c == '\r';
    keys += c;
  }
  return keys;
}

// True when the answers in `wire` agree (WILL or DO) only to options the
// driver offered.
bool AgreesOnlyToOffers(const std::string& wire) {
  for (size_t i = 0; i + 2 < wire.size(); ++i) {
    if (wire[i] != Iac) continue;
    unsigned char verb = static_cast<unsigned char>(wire[i + 1]);
    unsigned char option = static_cast<unsigned char>(wire[i + 2]);
    if (verb == static_cast<unsigned char>(Iac)) {
      ++i;  // an escaped 255
      continue;
    }
    bool agrees = verb == Will || verb == Will + 2;  // WILL, DO
    if (agrees && option != Binary && option != Echo && option != Sga) return false;
  }
  return true;
}

// Feeds `bytes` to a new connection in reads whose lengths `seed` picks (0:
// one read); its keys and what it answered.
void Receive(const std::string& bytes, unsigned seed, std::string* keys, std::string* wire) {
  Telnet t;
  TelnetStart(&t);
  t.wire.clear();
  for (size_t at = 0; at < bytes.size();) {
    size_t n = bytes.size() - at;
    if (seed != 0) n = FuzzReadLength(&seed, 4096, n);
    TelnetReceive(&t, bytes.data() + at, n);
    at += n;
  }
  *keys = t.keys;
  *wire = t.wire;
  TelnetEnd(&t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned seed = FuzzByte(&in) | 1;
  size_t start = in.at;
  std::string raw = FuzzRest(&in);

  std::string keys, wire, pieceKeys, pieceWire;
  Receive(raw, 0, &keys, &wire);
  Receive(raw, seed, &pieceKeys, &pieceWire);
  FuzzCheck(keys == pieceKeys, "reads of other lengths gave other keys");
  FuzzCheck(wire == pieceWire, "reads of other lengths gave other answers");
  FuzzCheck(keys.size() <= raw.size(), "more keys than bytes");
  FuzzCheck(AgreesOnlyToOffers(wire), "agreed to an option the driver never offered");

  in.at = start;
  std::string dataBytes;
  std::string built = Build(&in, &dataBytes);
  Receive(built, seed, &keys, &wire);
  FuzzCheck(keys == Keys(dataBytes), "the keys are not the data bytes of the stream");
  FuzzCheck(AgreesOnlyToOffers(wire), "agreed to an option the driver never offered");

  Telnet t;
  TelnetStart(&t);
  t.wire.clear();
  TelnetSend(&t, raw.data(), raw.size());
  std::string doubled;
  for (char c : raw) {
    doubled += c;
    if (c == Iac) doubled += Iac;
  }
  FuzzCheck(t.wire == doubled, "the door's bytes are not sent with each 255 doubled");
  TelnetEnd(&t);
  return 0;
}
