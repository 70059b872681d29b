// The caller's bytes as the driver takes them, the whole way: the telnet
// filter (on a telnet line), the keys as they are (CP437), as UTF-8 (a UTF-8
// line, strict) or as either (the decoder not strict), then the key
// sequences, with the held bytes given up on at pauses (the half second
// passed; a UTF-8 line's start of a character waits for its rest). Properties:
// - a caller typing text, arrows, Escape and other terminal sequences, with
//   telnet commands, negotiations and subnegotiations anywhere (inside an
//   arrow or a UTF-8 character too), gives the door exactly the text, in
//   CP437, each arrow as its keypad key (scan code and digit), each Escape as
//   ESC and each other sequence as one key of code 0: nothing of a sequence
//   ever comes out as text;
// - any bytes at all: how they are cut into reads changes neither the keys
//   nor the answers to the caller, and there are never more keys than bytes.
//
// Input: one byte choosing the line (telnet; keys CP437, whose terminal types
// any code page byte, UTF-8, whose terminal types UTF-8, or either, whose
// terminal types UTF-8 or the CP437 bytes that start no UTF-8, key by key),
// one seeding the lengths of the reads, then bytes that are both the raw
// stream and, read as a little program, what the caller types.

#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/cp437.h"
#include "platform/cursor_keys.h"
#include "platform/keys.h"
#include "platform/telnet.h"
#include "platform/utf8.h"

namespace {

constexpr char Iac = '\xff';
// Options whose subnegotiation starts libtelnet inflating the stream; the
// caller's program leaves it to the telnet filter's own target.
constexpr unsigned char Compress2 = 86;
constexpr size_t MostSub = 600;

// How the caller's bytes above 127 are taken.
enum class KeyBytes { Cp437, Utf8, Either };

struct Chain {
  bool telnet = false;
  KeyBytes keys = KeyBytes::Cp437;
  Telnet tn;
  Utf8Decoder utf8In;
  CursorKeys cursor;
  std::vector<uint16_t> taken;  ///< the keys the door may take
  std::string answer;           ///< what went back to the caller
};

void Start(Chain* c, bool telnet, KeyBytes keys) {
  c->telnet = telnet;
  c->keys = keys;
  c->utf8In.strict = keys == KeyBytes::Utf8;
  if (telnet) {
    TelnetStart(&c->tn);
    c->tn.wire.clear();
  }
}

void End(Chain* c) {
  if (c->telnet) TelnetEnd(&c->tn);
}

void Receive(Chain* c, const char* data, size_t size) {
  std::string plain(data, size);
  if (c->telnet) {
    TelnetReceive(&c->tn, data, size);
    plain.swap(c->tn.keys);
    c->tn.keys.clear();
    c->answer += c->tn.wire;
    c->tn.wire.clear();
  }
  std::string decoded;
  if (c->keys == KeyBytes::Cp437) {
    decoded = plain;
  } else {
    Utf8ToCp437(&c->utf8In, plain.data(), plain.size(), &decoded);
  }
  CursorKeysFeed(&c->cursor, decoded.data(), decoded.size(), &c->taken);
}

void Pause(Chain* c) {
  if (c->keys == KeyBytes::Either) {
    std::string unfinished;
    Utf8Flush(&c->utf8In, &unfinished);
    CursorKeysFeed(&c->cursor, unfinished.data(), unfinished.size(), &c->taken);
  }
  CursorKeysFlush(&c->cursor, &c->taken);
}

// Feeds one stretch between pauses in reads whose lengths `seed` picks.
void Stretch(Chain* c, const std::string& bytes, unsigned* seed) {
  for (size_t at = 0; at < bytes.size();) {
    size_t n = FuzzReadLength(seed, 16, bytes.size() - at);
    Receive(c, bytes.data() + at, n);
    at += n;
  }
}

// A telnet command of any kind but COMPRESS2's subnegotiation.
std::string Command(FuzzInput* in) {
  std::string c(1, Iac);
  unsigned kind = FuzzByte(in);
  switch (kind % 3) {
    case 0:  // NOP to GA
      c.push_back(static_cast<char>(241 + FuzzByte(in) % 9));
      break;
    case 1:  // WILL, WONT, DO, DONT
      c.push_back(static_cast<char>(251 + FuzzByte(in) % 4));
      c.push_back(static_cast<char>(FuzzByte(in)));
      break;
    default: {
      unsigned char option = static_cast<unsigned char>(FuzzByte(in));
      if (option == Compress2) ++option;
      c.push_back('\xfa');
      c.push_back(static_cast<char>(option));
      std::string pattern = FuzzBytes(in, 1 + FuzzByte(in) % 8);
      size_t length = (kind >> 2) * MostSub / 64;
      for (size_t i = 0; i < length && !pattern.empty(); ++i) {
        char b = pattern[i % pattern.size()];
        if (b == Iac) c += Iac;
        c += b;
      }
      c += Iac;
      c.push_back('\xf0');
      break;
    }
  }
  return c;
}

// The caller's typing from `in`, cut into stretches between pauses; `expect`
// gets the keys the door must see of it.
std::vector<std::string> Typed(FuzzInput* in, const Chain& chain, std::vector<uint16_t>* expect) {
  std::vector<std::string> stretches(1);
  while (FuzzLeft(*in)) {
    unsigned op = FuzzByte(in);
    unsigned arg = FuzzByte(in);
    std::string data;  // what the caller's terminal sends, before telnet
    switch (op % 6) {
      case 0:
      case 1: {  // text: printable ASCII, or a PC letter above 127
        bool asUtf8 =
            chain.keys == KeyBytes::Utf8 || (chain.keys == KeyBytes::Either && arg & 0x80);
        unsigned char c = static_cast<unsigned char>(op % 6 == 0 ? 0x20 + arg % 0x5F
                                                     : chain.keys == KeyBytes::Either && !asUtf8
                                                         ? 0x80 | (arg & 0x3F)
                                                         : 0x80 | arg);
        data = asUtf8 && c >= 0x80 ? Cp437ToUtf8(c) : std::string(1, static_cast<char>(c));
        expect->push_back(c);
        break;
      }
      case 2: {  // an arrow, in either cursor mode
        data = std::string("\x1b") + (arg & 4 ? 'O' : '[') + static_cast<char>('A' + arg % 4);
        static const uint16_t keypad[] = {KeyUp | '8', KeyDown | '2', KeyRight | '6',
                                          KeyLeft | '4'};
        expect->push_back(keypad[arg % 4]);
        break;
      }
      case 3: {  // another sequence: a function key, an editing key, a report
        static const char* const others[] = {"\x1b[15~", "\x1b[2~",  "\x1b[H", "\x1bOP",
                                             "\x1b[11~", "\x1b[5~",  "\x1bOF", "\x1b[24~",
                                             "\x1b[2J",  "\x1b[0m",  "\x1b[E", "\x1b[1;3P",
                                             "\x1b[3~",  "\x1b[20~", "\x1bOS", "\x1b[21~"};
        data = others[arg % 16];
        expect->push_back(0);
        break;
      }
      case 4:  // Escape, then a pause
        data = "\x1b";
        expect->push_back(27);
        break;
      default:
        stretches.emplace_back();
        continue;
    }
    std::string wire;
    for (size_t i = 0; i < data.size(); ++i) {
      if (chain.telnet && data[i] == Iac) wire += Iac;
      wire += data[i];
      // A command cuts into what is typed after the byte `op`'s top bits say.
      if (chain.telnet && (op >> 6) == i + 1) wire += Command(in);
    }
    if (chain.telnet && (op & 0x20)) wire += Command(in);
    stretches.back() += wire;
    if (op % 6 == 4) stretches.emplace_back();
  }
  return stretches;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned line = FuzzByte(&in);
  bool telnet = line & 1;
  KeyBytes keys = static_cast<KeyBytes>((line >> 1) % 3);
  unsigned seed = FuzzByte(&in) | 1;
  size_t start = in.at;
  std::string raw = FuzzRest(&in);

  Chain whole, pieces;
  Start(&whole, telnet, keys);
  Start(&pieces, telnet, keys);
  Receive(&whole, raw.data(), raw.size());
  Stretch(&pieces, raw, &seed);
  FuzzCheck(whole.taken == pieces.taken, "reads of other lengths gave other keys");
  FuzzCheck(whole.answer == pieces.answer, "reads of other lengths gave other answers");
  FuzzCheck(whole.cursor.held == pieces.cursor.held, "reads of other lengths held other bytes");
  Pause(&whole);
  FuzzCheck(!CursorKeysPending(whole.cursor), "bytes still held after a pause");
  FuzzCheck(whole.taken.size() <= raw.size(), "more keys than bytes");
  End(&whole);
  End(&pieces);

  in.at = start;
  Chain chain;
  Start(&chain, telnet, keys);
  std::vector<uint16_t> expect;
  for (const std::string& stretch : Typed(&in, chain, &expect)) {
    Stretch(&chain, stretch, &seed);
    Pause(&chain);
  }
  End(&chain);
  FuzzCheck(chain.taken == expect, "the keys are not what the caller typed");
  return 0;
}
