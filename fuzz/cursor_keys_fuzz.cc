// The caller's cursor keys made keypad digits. Against a model: between two
// moments when the held bytes are given up on (the half second passed), ESC [ X
// and ESC O X with X one of A, B, C, D become 8, 2, 6 and 4, and every other
// byte passes as it came, in order, whatever reads the bytes arrive in. At most
// the start of one cursor key is held.
//
// Input: one byte seeding the lengths of the reads and the moments of giving
// up, then the caller's bytes.

#include <string>

#include "fuzz/fuzz.h"
#include "platform/cursor_keys.h"

namespace {

char Digit(char final) {
  switch (final) {
    case 'A':
      return '8';
    case 'B':
      return '2';
    case 'C':
      return '6';
    case 'D':
      return '4';
    default:
      return 0;
  }
}

std::string Model(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\x1b' && i + 2 < s.size() && (s[i + 1] == '[' || s[i + 1] == 'O') &&
        Digit(s[i + 2]) != 0) {
      out.push_back(Digit(s[i + 2]));
      i += 3;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned seed = FuzzByte(&in);
  std::string bytes = FuzzRest(&in);
  CursorKeys keys;
  std::string out, expected, stretch;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = FuzzReadLength(&seed, 6, bytes.size() - at);
    CursorKeysFeed(&keys, bytes.data() + at, n, &out);
    FuzzCheck(keys.held.size() <= 2, "more than the start of one cursor key held");
    stretch += bytes.substr(at, n);
    at += n;
    if ((seed >> 24) % 8 == 0) {
      CursorKeysFlush(&keys, &out);
      FuzzCheck(!CursorKeysPending(keys), "bytes still held after giving up on them");
      expected += Model(stretch);
      stretch.clear();
    }
  }
  CursorKeysFlush(&keys, &out);
  expected += Model(stretch);
  FuzzCheck(out == expected, "the keys are not the bytes with the cursor keys made digits");
  return 0;
}
