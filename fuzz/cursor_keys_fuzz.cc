// The caller's bytes made keys, a whole sequence one key. Properties: how the
// bytes are cut into reads does not change a single key, between the same
// moments of giving up on the held bytes (the half second passed); at most the
// start of one sequence is held; every key is a byte of the input that is no
// ESC and no LF, Enter, Escape, a keypad cursor key or 0, and there are never
// more keys than bytes.
//
// Input: one byte seeding the lengths of the reads and the moments of giving
// up, then the caller's bytes.

#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/cursor_keys.h"
#include "platform/keys.h"

namespace {

// The longest a sequence may grow before it is taken as one key.
constexpr size_t MostHeld = 33;

bool KeyOf(uint16_t key, const std::string& bytes) {
  switch (key) {
    case 0:
    case '\r':
    case 27:
    case KeyUp | '8':
    case KeyDown | '2':
    case KeyLeft | '4':
    case KeyRight | '6':
      return true;
    default:
      return key < 256 && key != '\n' && bytes.find(static_cast<char>(key)) != std::string::npos;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned seed = FuzzByte(&in);
  std::string bytes = FuzzRest(&in);
  CursorKeys cut, whole;
  std::vector<uint16_t> out, expected;
  std::string stretch;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = FuzzReadLength(&seed, 6, bytes.size() - at);
    CursorKeysFeed(&cut, bytes.data() + at, n, &out);
    FuzzCheck(cut.held.size() <= MostHeld, "more than the start of one sequence held");
    stretch += bytes.substr(at, n);
    at += n;
    if ((seed >> 24) % 8 == 0) {
      CursorKeysFlush(&cut, &out);
      FuzzCheck(!CursorKeysPending(cut), "bytes still held after giving up on them");
      CursorKeysFeed(&whole, stretch.data(), stretch.size(), &expected);
      CursorKeysFlush(&whole, &expected);
      stretch.clear();
    }
  }
  CursorKeysFlush(&cut, &out);
  CursorKeysFeed(&whole, stretch.data(), stretch.size(), &expected);
  CursorKeysFlush(&whole, &expected);
  FuzzCheck(out == expected, "the keys depend on how the bytes were cut into reads");
  FuzzCheck(out.size() <= bytes.size(), "more keys than bytes");
  for (uint16_t key : out) FuzzCheck(KeyOf(key, bytes), "a key that is none of the input's");
  return 0;
}
