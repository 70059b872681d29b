#include "platform/cursor_keys.h"

namespace {

constexpr char Esc = 27;

// The keypad digit of a cursor key's final byte, or 0.
char KeypadDigit(char final) {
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

}  // namespace

void CursorKeysFeed(CursorKeys* k, const char* data, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    char c = data[i];
    if (k->held.empty()) {
      if (c == Esc) {
        k->held.push_back(c);
      } else {
        out->push_back(c);
      }
      continue;
    }
    if (k->held.size() == 1) {
      if (c == '[' || c == 'O') {
        k->held.push_back(c);
        continue;
      }
      // ESC and anything else: the ESC goes out, the byte is looked at afresh.
      out->push_back(Esc);
      k->held.clear();
      --i;
      continue;
    }
    if (char digit = KeypadDigit(c); digit != 0) {
      out->push_back(digit);
      k->held.clear();
      continue;
    }
    // Not a cursor key: what was held goes out, the byte is looked at afresh
    // (it may be the ESC of the next one).
    *out += k->held;
    k->held.clear();
    --i;
  }
}

bool CursorKeysPending(const CursorKeys& k) { return !k.held.empty(); }

void CursorKeysFlush(CursorKeys* k, std::string* out) {
  *out += k->held;
  k->held.clear();
}
