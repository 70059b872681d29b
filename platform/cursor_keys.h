#pragma once
// The caller's keys as the door's menus take them: a whole escape sequence is
// one key. The cursor keys (ESC [ A ... D, ESC O A ... D) are the keypad's
// with NumLock on: scan code and digit, "8", "2", "6" and "4"; every other
// sequence, and ESC with a character (Alt and a key), is key value 0. A LF
// that does not follow a CR is Enter; CR LF and CR NUL are one Enter. Every
// other byte is a key of its own value.

#include <cstdint>
#include <string>
#include <vector>

/// Bytes held back (an ESC and what followed it, waiting for the rest), and
/// what the bytes before them leave for the next ones.
struct CursorKeys {
  std::string held;
  bool inLongSequence = false;  ///< the rest of an over-long sequence is dropped as it comes
  bool afterCr = false;         ///< the last key was a CR: a LF or NUL now belongs to it
};

/// Feeds the caller's bytes; appends to `out` the keys they complete. What
/// may still be the start of a sequence stays held.
void CursorKeysFeed(CursorKeys* k, const char* data, size_t size, std::vector<uint16_t>* out);
/// True while bytes are held.
bool CursorKeysPending(const CursorKeys& k);
/// Nothing followed in time (half a second): a lone ESC is the Escape key, the
/// start of a sequence that never ended is dropped.
void CursorKeysFlush(CursorKeys* k, std::vector<uint16_t>* out);
