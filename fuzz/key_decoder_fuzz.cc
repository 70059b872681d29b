// The console terminal's bytes decoded into PC keys. Properties: the bytes held
// back for the rest of a sequence stay few, however the input runs on; how the
// bytes are cut into reads does not change a single key; and giving up on the
// held bytes (the half second passed) leaves nothing held, a lone ESC becoming
// the Escape key.
//
// Input: one byte seeding the lengths of the reads, then the terminal's bytes.

#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/keys.h"

namespace {

// The longest a sequence of the table's shape may grow before it is taken as
// complete, and so the most a decoder may hold.
constexpr size_t MostHeld = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned seed = FuzzByte(&in);
  std::string bytes = FuzzRest(&in);
  static KeyTable table;
  if (table.sequences.empty()) KeyTableAddDefaults(&table);

  KeyDecoder whole;
  std::vector<uint16_t> wholeKeys;
  KeyFeed(&whole, table, bytes, &wholeKeys);
  FuzzCheck(whole.pending.size() <= MostHeld, "too many bytes held after one read");

  KeyDecoder pieces;
  std::vector<uint16_t> pieceKeys;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = FuzzReadLength(&seed, 8, bytes.size() - at);
    KeyFeed(&pieces, table, bytes.substr(at, n), &pieceKeys);
    FuzzCheck(pieces.pending.size() <= MostHeld, "too many bytes held between reads");
    at += n;
  }
  FuzzCheck(wholeKeys == pieceKeys, "reads of other lengths gave other keys");
  FuzzCheck(whole.pending == pieces.pending, "reads of other lengths held other bytes");

  bool loneEscape = whole.pending == "\x1b";
  size_t before = wholeKeys.size();
  KeyFlush(&whole, &wholeKeys);
  FuzzCheck(!KeyPending(whole), "bytes still held after giving up on them");
  FuzzCheck(wholeKeys.size() == before + (loneEscape ? 1 : 0), "giving up made keys of a sequence");
  if (loneEscape) FuzzCheck(wholeKeys.back() == KeyEscape, "a lone ESC is not the Escape key");
  return 0;
}
