#include "platform/keys.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// A sequence that grows past this without ending is taken as complete.
constexpr size_t LongestSequence = 32;

uint16_t PlainKey(unsigned char c) {
  switch (c) {
    case EnterChar:
    case '\n':
      return KeyEnter;
    case BackspaceChar:
    case DelChar:
      return KeyBackspace;
    case '\t':
      return KeyTab;
    case 0:
      return KeyCtrlAt;
    default:
      return c;
  }
}

// Decodes what it can from the front of d->pending; returns false when the rest
// must wait for more bytes.
bool DecodeOne(KeyDecoder* d, const KeyTable& table, std::vector<uint16_t>* keys) {
  std::string& p = d->pending;
  unsigned char c = static_cast<unsigned char>(p[0]);
  if (d->inLongSequence) {
    // The rest of a sequence already taken as one key: its parameters, then
    // its final byte. Whatever else comes ends it and is a key of its own,
    // as it would have been had the whole sequence arrived at once.
    if (c >= 0x20 && c <= 0x7E) {
      p.erase(0, 1);
      if (c >= 0x40) d->inLongSequence = false;
      return true;
    }
    d->inLongSequence = false;
  }
  if (c == EscapeChar) {
    if (p.size() == 1) return false;
    size_t best = 0;
    uint16_t bestKey = 0;
    bool longer = false;
    for (const auto& [seq, key] : table.sequences) {
      if (seq.size() <= p.size()) {
        if (seq.size() > best && p.compare(0, seq.size(), seq) == 0) {
          best = seq.size();
          bestKey = key;
        }
      } else if (seq.compare(0, p.size(), p) == 0) {
        longer = true;
      }
    }
    if (best > 0) {
      keys->push_back(bestKey);
      p.erase(0, best);
      return true;
    }
    if (longer) return false;
    size_t len = 0;
    switch (KeySequenceShape(p, &len)) {
      case KeySequence::Incomplete:
        return false;
      case KeySequence::Complete:  // a key this table does not know: key value 0, never letters
        keys->push_back(0);
        p.erase(0, len);
        return true;
      case KeySequence::TooLong:  // the same, however the rest of it arrives
        keys->push_back(0);
        p.erase(0, len);
        d->inLongSequence = true;
        return true;
      case KeySequence::NotASequence:
        break;
    }
    unsigned char next = static_cast<unsigned char>(p[1]);
    if (next == EscapeChar || next < 0x20) {
      keys->push_back(KeyEscape);  // Escape typed just before another key
      p.erase(0, 1);
    } else {
      keys->push_back(0);  // ESC and a character (Alt and a key): not a PC key here
      p.erase(0, 2);
    }
    return true;
  }
  if (c < 0x80) {
    keys->push_back(PlainKey(c));
    p.erase(0, 1);
    return true;
  }
  size_t len = Utf8LeadLength(c);
  if (len == 0) {
    p.erase(0, 1);
    return true;
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= p.size()) return false;
    unsigned char b = static_cast<unsigned char>(p[i]);
    if ((b & 0xC0) != 0x80) {  // broken character: its lead byte is dropped
      p.erase(0, 1);
      return true;
    }
  }
  char32_t u = 0;
  bool wellFormed = Utf8CodePoint(p.data(), len, &u);
  p.erase(0, len);
  if (!wellFormed) return true;  // over-long forms
  // Glyphs of the control codes (a typed ☺) would act as Ctrl keys, and a
  // character CP437 lacks has no PC key: both are key value 0.
  int code = UnicodeToCp437(u);
  keys->push_back(code >= 0x80 ? static_cast<uint16_t>(code) : 0);
  return true;
}

}  // namespace

KeySequence KeySequenceShape(const std::string& s, size_t* len) {
  if (s.size() < 2) return KeySequence::Incomplete;
  if (s[1] != '[' && s[1] != 'O') return KeySequence::NotASequence;
  if (s[1] == '[' && s.size() >= 3 && s[2] == '[') {
    if (s.size() < 4) return KeySequence::Incomplete;
    *len = 4;
    return KeySequence::Complete;
  }
  for (size_t i = 2; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7E) {
      *len = i + 1;
      return KeySequence::Complete;
    }
    // Parameters and intermediates go on; anything else breaks the sequence
    // just before it.
    if (c < 0x20 || c > 0x3F) {
      *len = i;
      return KeySequence::Complete;
    }
  }
  if (s.size() <= LongestSequence) return KeySequence::Incomplete;
  *len = s.size();
  return KeySequence::TooLong;
}

void KeyTableAddDefaults(KeyTable* table) {
  static const std::pair<const char*, uint16_t> defaults[] = {
      // F1-F4: xterm, VT220 and the Linux console
      {"\x1bOP", KeyF1},
      {"\x1bOQ", KeyF2},
      {"\x1bOR", KeyF3},
      {"\x1bOS", KeyF4},
      {"\x1b[11~", KeyF1},
      {"\x1b[12~", KeyF2},
      {"\x1b[13~", KeyF3},
      {"\x1b[14~", KeyF4},
      {"\x1b[[A", KeyF1},
      {"\x1b[[B", KeyF2},
      {"\x1b[[C", KeyF3},
      {"\x1b[[D", KeyF4},
      {"\x1b[[E", KeyF5},
      // F5-F12
      {"\x1b[15~", KeyF5},
      {"\x1b[17~", KeyF6},
      {"\x1b[18~", KeyF7},
      {"\x1b[19~", KeyF8},
      {"\x1b[20~", KeyF9},
      {"\x1b[21~", KeyF10},
      {"\x1b[23~", KeyF11},
      {"\x1b[24~", KeyF12},
      // Alt-F1
      {"\x1b[1;3P", KeyAltF1},
      {"\x1bO3P", KeyAltF1},
      {"\x1b[11;3~", KeyAltF1},
      // arrows, in normal and application cursor mode
      {"\x1b[A", KeyUp},
      {"\x1b[B", KeyDown},
      {"\x1b[C", KeyRight},
      {"\x1b[D", KeyLeft},
      {"\x1bOA", KeyUp},
      {"\x1bOB", KeyDown},
      {"\x1bOC", KeyRight},
      {"\x1bOD", KeyLeft},
      // Home, End, Insert, Delete, Page Up, Page Down
      {"\x1b[H", KeyHome},
      {"\x1bOH", KeyHome},
      {"\x1b[1~", KeyHome},
      {"\x1b[7~", KeyHome},
      {"\x1b[F", KeyEnd},
      {"\x1bOF", KeyEnd},
      {"\x1b[4~", KeyEnd},
      {"\x1b[8~", KeyEnd},
      {"\x1b[2~", KeyInsert},
      {"\x1b[3~", KeyDelete},
      {"\x1b[5~", KeyPageUp},
      {"\x1b[6~", KeyPageDown},
  };
  for (const auto& [seq, key] : defaults) table->sequences.emplace_back(seq, key);
}

void KeyFeed(KeyDecoder* d, const KeyTable& table, const std::string& bytes,
             std::vector<uint16_t>* keys) {
  d->pending += bytes;
  while (!d->pending.empty() && DecodeOne(d, table, keys)) {
  }
}

bool KeyPending(const KeyDecoder& d) { return !d.pending.empty(); }

void KeyFlush(KeyDecoder* d, std::vector<uint16_t>* keys) {
  // A lone ESC is the Escape key; the start of a sequence that never ended,
  // or a part of a character, is dropped.
  if (d->pending == "\x1b") keys->push_back(KeyEscape);
  d->pending.clear();
  d->inLongSequence = false;
}
