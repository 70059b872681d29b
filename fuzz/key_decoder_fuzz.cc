// The console terminal's bytes decoded into PC keys, with the key table of
// the built-in forms alone or of a terminfo entry and the built-in forms, as
// the terminal unit makes it. Properties:
// - keys typed one after another come back as those keys: every sequence of
//   the table as its key (the first entry's, where two share a sequence),
//   printable ASCII, Enter, Backspace and Tab as the PC reports them, the
//   UTF-8 of a CP437 letter as its code and of a control code's glyph as 0,
//   and an Escape typed just before a sequence as the Escape key;
// - any bytes at all: what is held back for the rest of a sequence stays
//   few; how the bytes are cut into reads does not change a single key; and
//   giving up on the held bytes (the half second passed) leaves nothing held,
//   a lone ESC becoming the Escape key.
//
// Input: one byte choosing the table, one seeding the lengths of the reads,
// then bytes that are both the raw terminal bytes and, read as a little
// program, the keys typed.

#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace {

// The longest a sequence of the table's shape may grow before it is taken as
// complete, and so the most a decoder may hold.
constexpr size_t MostHeld = 32;

// Terminals whose entries the tables come from; one missing on this system
// leaves the built-in forms alone in its place.
const char* const TerminalNames[] = {"xterm", "xterm-256color", "linux", "screen", "tmux",
                                     "rxvt",  "rxvt-unicode",   "vt100", "vt220",  "vt52",
                                     "ansi",  "Eterm",          "sun",   "cons25", "putty"};
constexpr size_t TableCount = 1 + sizeof TerminalNames / sizeof TerminalNames[0];

struct Table {
  KeyTable keys;
  /// The sequences that are no start of a longer one, each with the key it
  /// decodes as: typed alone, such a sequence is one key.
  std::vector<std::pair<std::string, uint16_t>> whole;
};

Table MakeTable(size_t choice) {
  Table t;
  if (choice == 0 || !TerminalKeyTable(TerminalNames[choice - 1], &t.keys))
    KeyTableAddDefaults(&t.keys);
  const auto& all = t.keys.sequences;
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& seq = all[i].first;
    bool first = true, start = false;
    for (size_t j = 0; j < all.size(); ++j) {
      const std::string& other = all[j].first;
      if (j < i && other == seq) first = false;
      if (other.size() > seq.size() && other.compare(0, seq.size(), seq) == 0) start = true;
    }
    if (first && !start) t.whole.push_back(all[i]);
  }
  return t;
}

const Table& ChooseTable(FuzzInput* in) {
  static std::vector<Table> tables;
  if (tables.empty()) {
    for (size_t i = 0; i < TableCount; ++i) tables.push_back(MakeTable(i));
  }
  return tables[FuzzByte(in) % TableCount];
}

// The keys typed, as bytes, from `in`; `keys` gets the keys they are.
std::string Typed(FuzzInput* in, const Table& t, std::vector<uint16_t>* keys) {
  std::string bytes;
  while (FuzzLeft(*in)) {
    unsigned op = FuzzByte(in);
    unsigned arg = FuzzByte(in);
    switch (op % 5) {
      case 0:
      case 1: {
        bool escape = op % 5 == 1;
        if (escape) {
          bytes += '\x1b';
          keys->push_back(KeyEscape);
        }
        const auto& [seq, key] = t.whole[arg % t.whole.size()];
        bytes += seq;
        keys->push_back(key);
        break;
      }
      case 2: {
        char c = static_cast<char>(0x20 + arg % 0x5F);
        bytes += c;
        keys->push_back(static_cast<uint16_t>(c));
        break;
      }
      case 3: {
        static const std::pair<char, uint16_t> controls[] = {{'\r', KeyEnter},
                                                             {'\n', KeyEnter},
                                                             {8, KeyBackspace},
                                                             {127, KeyBackspace},
                                                             {9, 0x0F09}};
        const auto& [c, key] = controls[arg % 5];
        bytes += c;
        keys->push_back(key);
        break;
      }
      default: {
        // A letter above 127, or the glyph of a control code (1-31).
        unsigned char code = static_cast<unsigned char>(arg >= 0x80 ? arg : 1 + arg % 31);
        bytes += Cp437ToUtf8(code);
        keys->push_back(code >= 0x80 ? code : 0);
        break;
      }
    }
  }
  return bytes;
}

// The bytes through a decoder, in reads whose lengths `seed` picks (0: one
// read), then given up on; the keys.
std::vector<uint16_t> Decode(const KeyTable& table, const std::string& bytes, unsigned seed,
                             KeyDecoder* d) {
  std::vector<uint16_t> keys;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = bytes.size() - at;
    if (seed != 0) n = FuzzReadLength(&seed, 8, n);
    KeyFeed(d, table, bytes.substr(at, n), &keys);
    FuzzCheck(d->pending.size() <= MostHeld, "too many bytes held after a read");
    at += n;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const Table& t = ChooseTable(&in);
  unsigned seed = FuzzByte(&in) | 1;
  size_t start = in.at;
  std::string bytes = FuzzRest(&in);

  KeyDecoder whole;
  std::vector<uint16_t> wholeKeys = Decode(t.keys, bytes, 0, &whole);
  KeyDecoder pieces;
  std::vector<uint16_t> pieceKeys = Decode(t.keys, bytes, seed, &pieces);
  FuzzCheck(wholeKeys == pieceKeys, "reads of other lengths gave other keys");
  FuzzCheck(whole.pending == pieces.pending, "reads of other lengths held other bytes");

  bool loneEscape = whole.pending == "\x1b";
  size_t before = wholeKeys.size();
  KeyFlush(&whole, &wholeKeys);
  FuzzCheck(!KeyPending(whole), "bytes still held after giving up on them");
  FuzzCheck(wholeKeys.size() == before + (loneEscape ? 1 : 0), "giving up made keys of a sequence");
  if (loneEscape) FuzzCheck(wholeKeys.back() == KeyEscape, "a lone ESC is not the Escape key");

  in.at = start;
  std::vector<uint16_t> expected;
  std::string typed = Typed(&in, t, &expected);
  KeyDecoder d;
  std::vector<uint16_t> keys = Decode(t.keys, typed, seed, &d);
  KeyFlush(&d, &keys);
  FuzzCheck(keys == expected, "keys typed one after another did not come back as those keys");
  return 0;
}
