#include "platform/cursor_keys.h"

#include "platform/keys.h"

namespace {

// The keypad key of a cursor sequence's final byte, or 0.
uint16_t KeypadKey(char final) {
  switch (final) {
    case 'A':
      return KeypadUp;
    case 'B':
      return KeypadDown;
    case 'C':
      return KeypadRight;
    case 'D':
      return KeypadLeft;
    default:
      return 0;
  }
}

void PlainByte(CursorKeys* k, unsigned char c, std::vector<uint16_t>* out) {
  if (k->inLongSequence) {
    // Its parameters, then its final byte; anything else ends it and is a
    // key of its own.
    if (c >= 0x20 && c <= 0x7E) {
      if (c >= 0x40) k->inLongSequence = false;
      return;
    }
    k->inLongSequence = false;
  }
  bool afterCr = k->afterCr;
  k->afterCr = c == '\r';
  if (afterCr && (c == '\n' || c == 0)) return;
  out->push_back(c == '\n' ? '\r' : c);
}

// Decodes the held sequence as far as it goes; false when it must wait.
bool DecodeHeld(CursorKeys* k, std::vector<uint16_t>* out) {
  std::string& h = k->held;
  size_t len = 0;
  switch (KeySequenceShape(h, &len)) {
    case KeySequence::Incomplete:
      return false;
    case KeySequence::Complete:
      out->push_back(len == 3 ? KeypadKey(h[2]) : 0);
      h.erase(0, len);
      break;
    case KeySequence::TooLong:
      out->push_back(0);
      h.erase(0, len);
      k->inLongSequence = true;
      break;
    case KeySequence::NotASequence: {
      unsigned char next = static_cast<unsigned char>(h[1]);
      if (next == EscapeChar || next < 0x20) {
        out->push_back(EscapeChar);  // Escape typed just before another key
        h.erase(0, 1);
      } else {
        out->push_back(0);  // Alt and a key
        h.erase(0, 2);
      }
      break;
    }
  }
  k->afterCr = false;
  // What the sequence did not take is looked at afresh.
  std::string rest;
  rest.swap(h);
  CursorKeysFeed(k, rest.data(), rest.size(), out);
  return true;
}

}  // namespace

void CursorKeysFeed(CursorKeys* k, const char* data, size_t size, std::vector<uint16_t>* out) {
  for (size_t i = 0; i < size; ++i) {
    char c = data[i];
    if (k->held.empty() && c != EscapeChar) {
      PlainByte(k, static_cast<unsigned char>(c), out);
      continue;
    }
    k->inLongSequence = false;  // an ESC ends whatever came before it
    k->held.push_back(c);
    if (k->held.size() > 1) DecodeHeld(k, out);
  }
}

bool CursorKeysPending(const CursorKeys& k) { return !k.held.empty(); }

void CursorKeysFlush(CursorKeys* k, std::vector<uint16_t>* out) {
  if (k->held == "\x1b") {
    out->push_back(EscapeChar);
    k->afterCr = false;
  }
  k->held.clear();
  k->inLongSequence = false;
}
