#pragma once
// Terminal key bytes decoded into PC keyboard values: the character in the low
// byte, the scan code in the high byte (low byte 0 for an extended key).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// The characters of the control keys, as a terminal sends them: Enter,
/// Backspace, Escape, and DEL, which most terminals send for Backspace. ESC
/// also starts every control sequence a terminal is sent.
constexpr char EnterChar = '\r', BackspaceChar = 8, EscapeChar = 27, DelChar = 127;

constexpr uint16_t KeyF1 = 0x3B00, KeyF2 = 0x3C00, KeyF3 = 0x3D00, KeyF4 = 0x3E00, KeyF5 = 0x3F00,
                   KeyF6 = 0x4000, KeyF7 = 0x4100, KeyF8 = 0x4200, KeyF9 = 0x4300, KeyF10 = 0x4400,
                   KeyF11 = 0x8500, KeyF12 = 0x8600, KeyAltF1 = 0x6800;
constexpr uint16_t KeyUp = 0x4800, KeyDown = 0x5000, KeyLeft = 0x4B00, KeyRight = 0x4D00,
                   KeyHome = 0x4700, KeyEnd = 0x4F00, KeyPageUp = 0x4900, KeyPageDown = 0x5100,
                   KeyInsert = 0x5200, KeyDelete = 0x5300;
constexpr uint16_t KeyEnter = 0x1C00 | EnterChar, KeyEscape = 0x0100 | EscapeChar,
                   KeyBackspace = 0x0E00 | BackspaceChar, KeyTab = 0x0F00 | '\t';
/// Ctrl-@, as the PC reports it: scan code 3, character 0.
constexpr uint16_t KeyCtrlAt = 0x0300;

/// The cursor keys as the keypad gives them with NumLock on: the scan code
/// and the digit, which the door's menus take.
constexpr uint16_t KeypadUp = KeyUp | '8', KeypadDown = KeyDown | '2', KeypadLeft = KeyLeft | '4',
                   KeypadRight = KeyRight | '6';

/// How long the rest of a key sequence may take before a lone ESC is the
/// Escape key.
constexpr int KeyEscapeWaitMs = 500;

/// Which byte sequences mean which key; filled from terminfo by the terminal
/// unit, with the common xterm forms added.
struct KeyTable {
  std::vector<std::pair<std::string, uint16_t>> sequences;
};

/// Bytes received but not yet decoded (the start of a sequence, a part of a
/// UTF-8 character).
struct KeyDecoder {
  std::string pending;
  /// A sequence grew too long and was taken as one unknown key: the rest of
  /// it, up to its final byte, is dropped as it arrives.
  bool inLongSequence = false;
};

/// How the escape sequence at the start of `s` (s[0] is ESC) stands by the
/// terminal grammar: ESC [ parameters final, ESC O parameters final, and the
/// Linux console's ESC [ [ letter. `len` is set when it is Complete (or TooLong:
/// parameters past the longest sequence taken, with no end yet); NotASequence
/// when the byte after ESC starts none.
enum class KeySequence { Incomplete, Complete, TooLong, NotASequence };
KeySequence KeySequenceShape(const std::string& s, size_t* len);

/// The built-in forms every table has (xterm, VT100 and Linux console F-keys,
/// arrows in both cursor modes).
void KeyTableAddDefaults(KeyTable* table);
/// Feeds bytes; appends every key they complete to `keys`. A lone ESC stays
/// pending until more bytes arrive or KeyFlush is called.
void KeyFeed(KeyDecoder* d, const KeyTable& table, const std::string& bytes,
             std::vector<uint16_t>* keys);
/// True when bytes are held back waiting for the rest of a sequence.
bool KeyPending(const KeyDecoder& d);
/// Gives up waiting (KeyEscapeWaitMs passed): pending bytes become keys
/// (a lone ESC is the Escape key), and what follows is taken afresh.
void KeyFlush(KeyDecoder* d, std::vector<uint16_t>* keys);
