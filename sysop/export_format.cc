#include "sysop/export_format.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// UTF-8 of every CP437 code, made once: an export of 32,767 ads converts
// every character of the file.
struct Utf8Table {
  char bytes[256][4];
  unsigned char length[256];
  Utf8Table() {
    for (int c = 0; c < 256; ++c) {
      std::string u = Cp437ToUtf8(static_cast<unsigned char>(c));
      length[c] = static_cast<unsigned char>(u.size());
      std::memcpy(bytes[c], u.data(), u.size());
    }
  }
};

// Made before main: the code page table it reads is a constant.
const Utf8Table Utf8Of;

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// How a field's text is written: as it is, in a JSON string, or in HTML or
// XML (elements and quoted attributes alike).
enum class Escape { None, Json, Markup };

// Blanks and control codes at either end of a field go alike: a control code
// between two blanks leaves no blank behind.
bool DroppedAtEnd(unsigned char c) { return c == ' ' || IsControl(c); }

// A character that goes out as it is, in every form.
bool Plain(unsigned char c, Escape escape) {
  if (c < 32 || c >= 127) return false;
  if (escape == Escape::Json) return c != '"' && c != '\\';
  if (escape == Escape::Markup) return c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  return true;
}

void AppendText(const char* field, size_t width, Escape escape, std::string* out) {
  const unsigned char* f = reinterpret_cast<const unsigned char*>(field);
  size_t first = 0, last = width;
  // Most of a field is filler: skip it eight blanks at a time.
  while (last - first >= 8) {
    uint64_t word;
    std::memcpy(&word, f + last - 8, 8);
    if (word != 0x2020202020202020ULL) break;
    last -= 8;
  }
  while (last > first && DroppedAtEnd(f[last - 1])) --last;
  while (first < last && DroppedAtEnd(f[first])) ++first;
  const Utf8Table& table = Utf8Of;
  for (size_t i = first; i < last; ++i) {
    // A run of characters that pass as they are goes in one piece.
    size_t run = i;
    while (run < last && Plain(f[run], escape)) ++run;
    if (run > i) {
      out->append(field + i, run - i);
      i = run;
      if (i == last) break;
    }
    unsigned char c = f[i];
    if (c >= 128) {
      out->append(table.bytes[c], table.length[c]);
      continue;
    }
    if (IsControl(c)) continue;
    if (escape == Escape::Json && (c == '"' || c == '\\')) {
      *out += '\\';
    } else if (escape == Escape::Markup) {
      const char* entity = c == '&'    ? "&amp;"
                           : c == '<'  ? "&lt;"
                           : c == '>'  ? "&gt;"
                           : c == '"'  ? "&quot;"
                           : c == '\'' ? "&#39;"
                                       : nullptr;
      if (entity != nullptr) {
        *out += entity;
        continue;
      }
    }
    *out += static_cast<char>(c);
  }
}

// A literal, without measuring it again on every ad.
template <size_t N>
void Put(std::string* out, const char (&text)[N]) {
  out->append(text, N - 1);
}

template <size_t N>
void AppendField(const char (&field)[N], Escape escape, std::string* out) {
  AppendText(field, N, escape, out);
}

// True when the field holds any character that shows; filler is skipped
// eight blanks at a time.
template <size_t N>
bool HasText(const char (&field)[N]) {
  size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    uint64_t word;
    std::memcpy(&word, field + i, 8);
    if (word == 0x2020202020202020ULL) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (!DroppedAtEnd(static_cast<unsigned char>(field[k]))) return true;
  }
  for (; i < N; ++i)
    if (!DroppedAtEnd(static_cast<unsigned char>(field[i]))) return true;
  return false;
}

std::string Markup(const std::string& s) {
  std::string out;
  AppendText(s.data(), s.size(), Escape::Markup, &out);
  return out;
}

void AppendNumber(long n, std::string* out) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out->append(digits, static_cast<size_t>(end - digits));
}

bool Digits(const char* s, size_t n, int* value) {
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The ISO form of a stored date into `iso` (10 characters); false when it
// names no day.
bool IsoOf(const char* stored, char* iso) {
  if (stored[2] != '-' || stored[5] != '-') return false;
  int m = 0, d = 0, y = 0;
  if (!Digits(stored, 2, &m) || !Digits(stored + 3, 2, &d) || !Digits(stored + 6, 4, &y))
    return false;
  static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  if (d > monthDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0)) return false;
  std::memcpy(iso, stored + 6, 4);
  iso[4] = '-';
  std::memcpy(iso + 5, stored, 2);
  iso[7] = '-';
  std::memcpy(iso + 8, stored + 3, 2);
  return true;
}

std::string IsoOfAd(const ItemRecord& ad) {
  char iso[10];
  return IsoOf(ad.DateEntered, iso) ? std::string(iso, 10) : std::string();
}

uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  // Little-endian whatever the machine, so ids are the same everywhere.
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

// Four lanes over the record's words, so that the multiplications overlap;
// not a secret, only an id that every byte of the ad moves.
AdId Hash(const unsigned char* bytes, size_t n, uint64_t copy) {
  uint64_t lane[4] = {0x9e3779b97f4a7c15ULL ^ copy, 0xc2b2ae3d27d4eb4fULL + copy,
                      0x165667b19e3779f9ULL - copy, 0x27d4eb2f165667c5ULL ^ (copy << 32)};
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      lane[k] = (lane[k] ^ Load64(bytes + i + 8 * k)) * 0xff51afd7ed558ccdULL;
      lane[k] ^= lane[k] >> 29;
    }
  }
  // The rest, up to 31 bytes, and the length, in a last block of zeros.
  unsigned char tail[32] = {};
  std::memcpy(tail, bytes + i, n - i);
  for (int k = 0; k < 4; ++k) {
    uint64_t w = Load64(tail + 8 * k) ^ (k == 3 ? static_cast<uint64_t>(n) << 48 : 0);
    lane[k] = Mix((lane[k] ^ w) * 0xc4ceb9fe1a85ec53ULL);
  }
  AdId id;
  id.hi = Mix(lane[0] ^ (lane[1] << 21 | lane[1] >> 43) ^ lane[2]);
  id.lo = Mix(lane[3] ^ (lane[2] << 13 | lane[2] >> 51) ^ lane[1] ^ id.hi);
  return id;
}

char* Hex(uint64_t v, int digits, char* at) {
  static const char hex[] = "0123456789abcdef";
  for (int k = digits - 1; k >= 0; --k) *at++ = hex[(v >> (4 * k)) & 0xF];
  return at;
}

void AppendId(AdId id, std::string* out) {
  // The version (8) and the variant (binary 10) in their places.
  uint64_t hi = (id.hi & ~0xF000ULL) | 0x8000ULL;
  uint64_t lo = (id.lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char text[45] = "urn:uuid:";
  char* at = Hex(hi >> 32, 8, text + 9);
  *at++ = '-';
  at = Hex(hi >> 16, 4, at);
  *at++ = '-';
  at = Hex(hi, 4, at);
  *at++ = '-';
  at = Hex(lo >> 48, 4, at);
  *at++ = '-';
  at = Hex(lo, 12, at);
  out->append(text, static_cast<size_t>(at - text));
}

// The description's lines up to the last one with text.
int LinesUsed(const ItemRecord& ad) {
  int used = DescriptionLineCount;
  while (used > 0 && !HasText(ad.Description[used - 1])) --used;
  return used;
}

// An ad's day as an Atom date: the stored date has no time of day or zone.
std::string AtomTime(const std::string& isoDate) { return isoDate + "T00:00:00Z"; }

void AppendNameOr(const char* field, size_t width, const char* missing, std::string* out) {
  size_t before = out->size();
  AppendText(field, width, Escape::Markup, out);
  if (out->size() == before) *out += missing;
}

// A slot holds 48 bits of an ad's hash above the count of ads met with them:
// small, so that the table of a full item file stays in the processor's cache.
constexpr uint64_t CountBits = 0xFFFF;

uint64_t SlotKey(AdId alone) { return (alone.hi ^ alone.lo) >> 16; }

// Keeps the table at most half full once `more` ads are added: open
// addressing, probed in turn.
void MakeRoom(AdIdCounter* c, size_t more) {
  if (2 * (c->used + more) <= c->slots.size()) return;
  std::vector<uint64_t> old = std::move(c->slots);
  size_t size = old.empty() ? 1024 : 2 * old.size();
  while (size < 2 * (c->used + more)) size *= 2;
  c->slots.assign(size, 0);
  for (uint64_t o : old) {
    if ((o & CountBits) == 0) continue;
    size_t at = (o >> 16) & (size - 1);
    while (c->slots[at] != 0) at = (at + 1) & (size - 1);
    c->slots[at] = o;
  }
}

AdId CountAd(AdIdCounter* c, const ItemRecord& ad, AdId alone) {
  // Ads seen so far with the same hash: copies (or, once in an age, another
  // ad with the same 48 bits, which still gets an id of its own).
  uint64_t key = SlotKey(alone);
  size_t mask = c->slots.size() - 1;
  size_t at = key & mask;
  while (c->slots[at] != 0 && (c->slots[at] >> 16) != key) at = (at + 1) & mask;
  uint64_t& slot = c->slots[at];
  if (slot == 0) {
    slot = key << 16;
    ++c->used;
  }
  // A file holds at most 32,767 ads, so the count never runs over.
  uint64_t before = slot & CountBits;
  if (before < CountBits) ++slot;
  return before == 0 ? alone : Hash(reinterpret_cast<const unsigned char*>(&ad), sizeof ad, before);
}

}  // namespace

void AdIdCounterReserve(AdIdCounter* c, size_t ads) { MakeRoom(c, ads); }

AdId NextAdId(AdIdCounter* c, const ItemRecord& ad) {
  MakeRoom(c, 1);
  return CountAd(c, ad, Hash(reinterpret_cast<const unsigned char*>(&ad), sizeof ad, 0));
}

void NextAdIds(AdIdCounter* c, const ItemRecord* ads, size_t n, AdId* ids) {
  MakeRoom(c, n);
  // All hashes first, and their places asked for from memory, so that the
  // counting after them rarely waits.
  size_t mask = c->slots.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    ids[i] = Hash(reinterpret_cast<const unsigned char*>(&ads[i]), sizeof ads[i], 0);
    __builtin_prefetch(&c->slots[SlotKey(ids[i]) & mask]);
  }
  for (size_t i = 0; i < n; ++i) ids[i] = CountAd(c, ads[i], ids[i]);
}

std::vector<AdId> AdIds(const ItemRecord* ads, size_t count) {
  AdIdCounter counter;
  std::vector<AdId> ids(count);
  NextAdIds(&counter, ads, count, ids.data());
  return ids;
}

std::string IdText(AdId id) {
  std::string out;
  AppendId(id, &out);
  return out;
}

std::string ExportText(const char* field, size_t width) {
  std::string out;
  AppendText(field, width, Escape::None, &out);
  return out;
}

std::string IsoDate(const std::string& stored) {
  char iso[10];
  if (stored.size() != 10 || !IsoOf(stored.data(), iso)) return "";
  return std::string(iso, 10);
}

std::string CleanUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!IsControl(c)) out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t n = Utf8LeadLength(c);
    bool whole = n != 0 && i + n <= text.size();
    for (size_t k = 1; whole && k < n; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    char32_t u = 0;
    if (!whole || !Utf8CodePoint(text.data() + i, n, &u)) {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      ++i;
      continue;
    }
    bool control = u >= 0x80 && u < 0xA0;
    bool surrogate = u >= 0xD800 && u <= 0xDFFF;
    if (surrogate) out += "\xEF\xBF\xBD";
    if (!control && !surrogate) out.append(text, i, n);
    i += n;
  }
  return out;
}

void AppendJsonLine(const ItemRecord& ad, int recordNo, AdId id, std::string* out) {
  Put(out, "{\"record\":");
  AppendNumber(recordNo, out);
  Put(out, ",\"id\":\"");
  AppendId(id, out);
  Put(out, "\",\"entered_by\":\"");
  AppendField(ad.EnteredBy, Escape::Json, out);
  Put(out, "\",\"date_entered\":\"");
  AppendField(ad.DateEntered, Escape::Json, out);
  char iso[10];
  if (IsoOf(ad.DateEntered, iso)) {
    Put(out, "\",\"date\":\"");
    out->append(iso, 10);
    Put(out, "\",\"item_name\":\"");
  } else {
    Put(out, "\",\"date\":null,\"item_name\":\"");
  }
  AppendField(ad.ItemName, Escape::Json, out);
  Put(out, "\",\"description\":[\"");
  for (int k = 0; k < DescriptionLineCount; ++k) {
    if (k > 0) Put(out, "\",\"");
    AppendField(ad.Description[k], Escape::Json, out);
  }
  Put(out, "\"]}\n");
}

void AppendHtmlStart(const std::string& title, int adCount, std::string* out) {
  std::string t = Markup(title);
  *out +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      t +
      " - trading post</title>\n"
      "<style>\n"
      "body{margin:0 auto;max-width:46em;padding:0 1em 2em;font-family:sans-serif;"
      "line-height:1.4;color:#111;background:#fdfdf8}\n"
      "header{border-bottom:3px double #336;margin-bottom:1em}\n"
      "h1{margin:.6em 0 .2em;font-size:1.6em;color:#336}\n"
      "article{border:1px solid #bbc;border-radius:6px;padding:.2em .9em;margin:0 0 1em;"
      "background:#fff}\n"
      "h2{font-size:1.15em;margin:.5em 0 .2em;overflow-wrap:anywhere}\n"
      ".by{margin:0;color:#555;font-size:.9em}\n"
      ".text{white-space:pre-wrap;overflow-wrap:anywhere;font-family:monospace}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<header>\n"
      "<h1>" +
      t +
      "</h1>\n"
      "<p>The trading post: ";
  AppendNumber(adCount, out);
  *out += adCount == 1 ? " ad" : " ads";
  *out +=
      ", newest first.</p>\n"
      "</header>\n"
      "<main>\n";
}

void AppendHtmlAd(const ItemRecord& ad, AdId id, std::string* out) {
  Put(out, "<article id=\"ad-");
  size_t at = out->size();
  AppendId(id, out);
  out->erase(at, 9);  // without "urn:uuid:"
  Put(out, "\">\n<h2>");
  AppendNameOr(ad.ItemName, ItemNameWidth, "(no name)", out);
  Put(out, "</h2>\n<p class=\"by\">By ");
  AppendNameOr(ad.EnteredBy, NameWidth, "(unknown)", out);
  if (HasText(ad.DateEntered)) {
    Put(out, ", ");
    char iso[10];
    bool isDate = IsoOf(ad.DateEntered, iso);
    if (isDate) {
      Put(out, "<time datetime=\"");
      out->append(iso, 10);
      Put(out, "\">");
    }
    AppendField(ad.DateEntered, Escape::Markup, out);
    if (isDate) Put(out, "</time>");
  }
  Put(out, "</p>\n");
  int used = LinesUsed(ad);
  if (used > 0) {
    Put(out, "<p class=\"text\">");
    for (int k = 0; k < used; ++k) {
      if (k > 0) Put(out, "<br>");
      AppendField(ad.Description[k], Escape::Markup, out);
    }
    Put(out, "</p>\n");
  }
  Put(out, "</article>\n");
}

void AppendHtmlEnd(int adCount, std::string* out) {
  if (adCount == 0) Put(out, "<p>There are no ads at the moment.</p>\n");
  Put(out, "</main>\n</body>\n</html>\n");
}

void AppendAtomFeed(const std::string& title, const std::vector<FeedAd>& ads,
                    const std::string& today, std::string* out) {
  // The feed is as new as its newest ad; ISO dates sort as text.
  std::string newest;
  for (const FeedAd& f : ads) {
    std::string iso = IsoOfAd(*f.ad);
    if (iso > newest) newest = iso;
  }
  if (newest.empty()) newest = IsoDate(today);
  if (newest.empty()) newest = "1970-01-01";
  std::string t = Markup(title);
  // The feed's own id, from the BBS's name: the same feed keeps it.
  std::string name = "feed\n" + title;
  AdId feedId = Hash(reinterpret_cast<const unsigned char*>(name.data()), name.size(), 0);
  *out +=
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "<title>" +
      t + "</title>\n<subtitle>The newest ads of the trading post</subtitle>\n<id>";
  AppendId(feedId, out);
  *out += "</id>\n<updated>" + AtomTime(newest) + "</updated>\n<author><name>" + t +
          "</name></author>\n<generator>swsysop</generator>\n";
  for (const FeedAd& f : ads) {
    const ItemRecord& ad = *f.ad;
    std::string iso = IsoOfAd(ad);
    Put(out, "<entry>\n<id>");
    AppendId(f.id, out);
    Put(out, "</id>\n<title>");
    AppendNameOr(ad.ItemName, ItemNameWidth, "(no name)", out);
    *out +=
        "</title>\n<updated>" + AtomTime(iso.empty() ? newest : iso) + "</updated>\n<author><name>";
    AppendNameOr(ad.EnteredBy, NameWidth, "(unknown)", out);
    Put(out, "</name></author>\n<content type=\"text\">");
    int used = LinesUsed(ad);
    for (int k = 0; k < used; ++k) {
      if (k > 0) *out += '\n';
      AppendField(ad.Description[k], Escape::Markup, out);
    }
    Put(out, "</content>\n</entry>\n");
  }
  Put(out, "</feed>\n");
}
