#pragma once
// The caller's cursor keys as the door's menus take them: the ANSI and VT100
// sequences for Up, Down, Right and Left (ESC [ A ... D, ESC O A ... D) become
// the keypad digits with NumLock on, "8", "2", "6" and "4". Every other byte
// passes as it came, other sequences included.

#include <string>

/// Bytes held back: an ESC, or ESC and "[" or "O", waiting for what follows.
struct CursorKeys {
  std::string held;
};

/// Feeds the caller's bytes; appends to `out` what is decided. What may still
/// be the start of a cursor key stays held.
void CursorKeysFeed(CursorKeys* k, const char* data, size_t size, std::string* out);
/// True while bytes are held.
bool CursorKeysPending(const CursorKeys& k);
/// Nothing followed in time (half a second): the held bytes go out as they came,
/// so that a lone ESC is the Escape key.
void CursorKeysFlush(CursorKeys* k, std::string* out);
