#include "sysop/export_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// How a field's text is written: as it is, in a JSON string, or in HTML or
// XML (elements and quoted attributes alike).
enum class Escape { None, Json, Markup };

// One code of a field as it goes out, ready to copy: its UTF-8, escaped, or
// nothing for a control code.
struct Piece {
  char bytes[7];
  unsigned char length;
};
// The longest piece: "&quot;".
constexpr size_t LongestPiece = 6;

// What code c becomes in text of the kind `escape`.
std::string PieceText(unsigned char c, Escape escape) {
  if (c >= 128) return Cp437ToUtf8(c);
  if (IsControl(c)) return "";
  if (escape == Escape::Json && (c == '"' || c == '\\')) return {'\\', static_cast<char>(c)};
  if (escape == Escape::Markup) {
    switch (c) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
      case '\'':
        return "&#39;";
    }
  }
  return std::string(1, static_cast<char>(c));
}

// Every code's piece in each kind of text, made once: an export of 32,767 ads
// converts every character of the file.
struct PieceTable {
  Piece of[3][256];
  bool plain[3][256];  ///< the code stands for itself
  PieceTable() {
    for (Escape escape : {Escape::None, Escape::Json, Escape::Markup}) {
      int e = static_cast<int>(escape);
      for (int c = 0; c < 256; ++c) {
        std::string text = PieceText(static_cast<unsigned char>(c), escape);
        of[e][c] = Piece{};
        std::memcpy(of[e][c].bytes, text.data(), text.size());
        of[e][c].length = static_cast<unsigned char>(text.size());
        plain[e][c] = text == std::string(1, static_cast<char>(c));
      }
    }
  }
};

// Made before main: the code page table it reads is a constant.
const PieceTable Pieces;

// Blanks and control codes at either end of a field go alike: a control code
// between two blanks leaves no blank behind.
bool DroppedAtEnd(unsigned char c) { return c == ' ' || IsControl(c); }

// Writes the field's text at `at`, which has room for every byte at its
// longest piece and one piece more; returns the end.
char* PutText(const char* field, size_t width, Escape escape, char* at) {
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
  const Piece* pieces = Pieces.of[static_cast<int>(escape)];
  const bool* plain = Pieces.plain[static_cast<int>(escape)];
  size_t i = first;
  while (i < last) {
    // Eight characters that all stand for themselves go as they are.
    if (last - i >= 8) {
      bool asTheyAre = true;
      for (size_t k = 0; k < 8; ++k) asTheyAre &= plain[f[i + k]];
      if (asTheyAre) {
        std::memcpy(at, f + i, 8);
        at += 8;
        i += 8;
        continue;
      }
    }
    // Otherwise one, its whole piece in one move: the bytes past its length
    // are written over by the next.
    const Piece& p = pieces[f[i++]];
    std::memcpy(at, &p, sizeof p);
    at += p.length;
  }
  return at;
}

// The room PutText needs for a field.
constexpr size_t TextRoom(size_t width) { return width * LongestPiece + sizeof(Piece); }

// A JSON line or an article of the page fits: every byte of the record at its
// longest piece, and the fixed text around the fields (some 200 bytes).
static_assert(AdTextRoom >= TextRoom(ItemRecordSize) + 512);

void AppendText(const char* field, size_t width, Escape escape, std::string* out) {
  size_t before = out->size();
  out->resize(before + TextRoom(width));
  char* end = PutText(field, width, escape, out->data() + before);
  out->resize(static_cast<size_t>(end - out->data()));
}

// A literal, without measuring it again on every ad.
template <size_t N>
char* Put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}
template <size_t N>
void Append(std::string* out, const char (&text)[N]) {
  out->append(text, N - 1);
}

// Eight bytes as one word, the first in the lowest byte whatever the machine.
uint64_t Word(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

constexpr uint64_t EightBlanks = 0x2020202020202020ULL;

// One past the last byte of f[0, n) that is no blank; 0 when all are.
size_t EndOfText(const unsigned char* f, size_t n) {
  for (; n >= 16; n -= 16) {
    uint64_t high = Word(f + n - 8) ^ EightBlanks, low = Word(f + n - 16) ^ EightBlanks;
    if (high != 0) return n - 8 + static_cast<size_t>(7 - std::countl_zero(high) / 8) + 1;
    if (low != 0) return n - 16 + static_cast<size_t>(7 - std::countl_zero(low) / 8) + 1;
  }
  while (n > 0 && f[n - 1] == ' ') --n;
  return n;
}

// The first byte of f[0, end) that is no blank; `end` when all are.
size_t StartOfText(const unsigned char* f, size_t end) {
  size_t i = 0;
  for (; end - i >= 8; i += 8) {
    uint64_t w = Word(f + i) ^ EightBlanks;
    if (w != 0) return i + static_cast<size_t>(std::countr_zero(w) / 8);
  }
  while (i < end && f[i] == ' ') ++i;
  return i;
}

using Bytes16 = signed char __attribute__((vector_size(16)));
using Bytes8 = signed char __attribute__((vector_size(8)));
template <typename V>
struct UnsignedOf;
template <>
struct UnsignedOf<Bytes16> {
  using Type = unsigned char __attribute__((vector_size(16)));
};
template <>
struct UnsignedOf<Bytes8> {
  using Type = unsigned char __attribute__((vector_size(8)));
};

// The bytes of `p` that do not stand for themselves in text of the kind E,
// as -1 (the others 0): a control code, a code above 126 (below 0 as a
// signed byte), or one to escape. Pairs of them are told by one compare:
// '&' | 1 is '\'', '<' | 2 is '>'.
template <Escape E, typename V>
V NotPlain(const unsigned char* p) {
  V c;
  std::memcpy(&c, p, sizeof c);
  // One above the code, wrapping, read as a signed byte, is below 0x21 for
  // 0-31, 127 and 128-255 and for no other code.
  using Unsigned = typename UnsignedOf<V>::Type;
  V bad = reinterpret_cast<V>(reinterpret_cast<Unsigned>(c) + 1) < 0x21;
  if constexpr (E == Escape::Json) bad |= (c == '"') | (c == '\\');
  if constexpr (E == Escape::Markup) bad |= (c == '"') | ((c | 1) == '\'') | ((c | 2) == '>');
  return bad;
}

template <typename V>
bool AllZero(V v) {
  uint64_t w[sizeof v / 8];
  std::memcpy(w, &v, sizeof v);
  uint64_t any = 0;
  for (uint64_t x : w) any |= x;
  return any == 0;
}

// What a field holds between the blanks at its ends.
struct FieldSpan {
  size_t start = 0, end = 0;  ///< end 0: blanks only
  bool plain = true;          ///< every byte from start to end stands for itself
};

// The field's text in text of the kind E. Its bytes are looked at 16 (or 8)
// at a time, the last piece moved back to end within the field: the bytes
// outside start ... end are blanks, which stand for themselves. Always
// inlined: a span handed back through memory costs about what finding it does.
template <Escape E, size_t N>
[[gnu::always_inline]] inline FieldSpan TextOf(const char (&field)[N]) {
  static_assert(N >= 8);
  const unsigned char* f = reinterpret_cast<const unsigned char*>(field);
  FieldSpan t;
  t.end = EndOfText(f, N);
  t.start = StartOfText(f, t.end);
  using V = std::conditional_t<(N >= 16), Bytes16, Bytes8>;
  V bad = {};
  for (size_t k = t.start; k < t.end; k += sizeof(V))
    bad |= NotPlain<E, V>(f + std::min(k, N - sizeof(V)));
  t.plain = AllZero(bad);
  return t;
}

// PutText for a field whose text is looked at already.
template <Escape E, size_t N>
char* PutKnownField(const char (&field)[N], FieldSpan t, char* at) {
  if (!t.plain) return PutText(field, N, E, at);
  const unsigned char* f = reinterpret_cast<const unsigned char*>(field);
  if (t.start == 0) {
    // The whole width in one move of known size; what lies past the text is
    // written over next.
    std::memcpy(at, f, N);
    return at + t.end;
  }
  std::memcpy(at, f + t.start, t.end - t.start);
  return at + (t.end - t.start);
}

template <Escape E, size_t N>
char* PutField(const char (&field)[N], char* at) {
  return PutKnownField<E>(field, TextOf<E>(field), at);
}
template <Escape E, size_t N>
void AppendField(const char (&field)[N], std::string* out) {
  size_t before = out->size();
  out->resize(before + TextRoom(N));
  char* end = PutField<E>(field, out->data() + before);
  out->resize(static_cast<size_t>(end - out->data()));
}

// True when the field holds any character that shows: plain text does,
// blanks do not, and otherwise it is seen byte by byte.
template <size_t N>
bool HasText(const char (&field)[N], FieldSpan t) {
  if (t.end == 0) return false;
  if (t.plain) return true;
  for (size_t i = t.start; i < t.end; ++i)
    if (!DroppedAtEnd(static_cast<unsigned char>(field[i]))) return true;
  return false;
}
template <size_t N>
bool HasText(const char (&field)[N]) {
  return HasText(field, TextOf<Escape::None>(field));
}

char* PutNumber(int n, char* at) { return std::to_chars(at, at + 11, n).ptr; }

void AppendNumber(int n, std::string* out) {
  char digits[11];
  out->append(digits, static_cast<size_t>(PutNumber(n, digits) - digits));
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

// The ISO form of a stored date that names a day, at `iso` (10 characters).
void PutIso(const char* stored, char* iso) {
  std::memcpy(iso, stored + 6, 4);
  iso[4] = '-';
  std::memcpy(iso + 5, stored, 2);
  iso[7] = '-';
  std::memcpy(iso + 8, stored + 3, 2);
}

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
  PutIso(stored, iso);
  return true;
}

std::string IsoOfAd(const ItemRecord& ad) {
  char iso[10];
  return IsoOf(ad.DateEntered, iso) ? std::string(iso, 10) : std::string();
}

// The description's lines up to the last one with text, from their texts.
int LinesUsed(const ItemRecord& ad, const FieldSpan* texts) {
  int used = DescriptionLineCount;
  while (used > 0 && !HasText(ad.Description[used - 1], texts[used - 1])) --used;
  return used;
}
int LinesUsed(const ItemRecord& ad) {
  FieldSpan texts[DescriptionLineCount];
  for (int k = 0; k < DescriptionLineCount; ++k) texts[k] = TextOf<Escape::None>(ad.Description[k]);
  return LinesUsed(ad, texts);
}

// An ad's day as an Atom date: the stored date has no time of day or zone.
std::string AtomTime(const std::string& isoDate) { return isoDate + "T00:00:00Z"; }

// A name, or in its place a literal when the field shows nothing.
template <size_t N, size_t M>
char* PutNameOr(const char (&field)[N], const char (&missing)[M], char* at) {
  char* end = PutField<Escape::Markup>(field, at);
  return end == at ? Put(at, missing) : end;
}
template <size_t N, size_t M>
void AppendNameOr(const char (&field)[N], const char (&missing)[M], std::string* out) {
  size_t before = out->size();
  AppendField<Escape::Markup>(field, out);
  if (out->size() == before) Append(out, missing);
}

}  // namespace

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

std::string MarkupText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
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

char* PutJsonLine(const ItemRecord& ad, int recordNo, AdId id, char* at) {
  at = Put(at, "{\"record\":");
  at = PutNumber(recordNo, at);
  at = Put(at, ",\"id\":\"");
  at = PutAdId(id, at);
  at = Put(at, "\",\"entered_by\":\"");
  at = PutField<Escape::Json>(ad.EnteredBy, at);
  at = Put(at, "\",\"date_entered\":\"");
  // The ISO date straight in its place, as on the page.
  char* iso = at + DateWidth + sizeof "\",\"date\":\"" - 1;
  if (IsoOf(ad.DateEntered, iso)) {
    // Digits and dashes: stored as they go out.
    std::memcpy(at, ad.DateEntered, DateWidth);
    Put(at + DateWidth, "\",\"date\":\"");
    at = Put(iso + 10, "\",\"item_name\":\"");
  } else {
    at = PutField<Escape::Json>(ad.DateEntered, at);
    at = Put(at, "\",\"date\":null,\"item_name\":\"");
  }
  at = PutField<Escape::Json>(ad.ItemName, at);
  at = Put(at, "\",\"description\":[\"");
  for (int k = 0; k < DescriptionLineCount; ++k) {
    if (k > 0) at = Put(at, "\",\"");
    at = PutField<Escape::Json>(ad.Description[k], at);
  }
  return Put(at, "\"]}\n");
}

void AppendJsonLine(const ItemRecord& ad, int recordNo, AdId id, std::string* out) {
  // Written whole on the stack and appended in one piece.
  char line[AdTextRoom];
  out->append(line, static_cast<size_t>(PutJsonLine(ad, recordNo, id, line) - line));
}

void AppendHtmlStart(const PageHead& head, std::string* out) {
  std::string t = MarkupText(head.title);
  *out +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<title>" +
      t + " - trading post</title>\n";
  if (!head.feedUrl.empty()) {
    *out += "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" + t +
            " - the newest ads\" href=\"" + MarkupText(head.feedUrl) + "\">\n";
  }
  *out +=
      "<style>\n"
      "body{margin:0 auto;max-width:46em;padding:0 1em 2em;font-family:sans-serif;"
      "line-height:1.4;color:#111;background:#fdfdf8}\n"
      "header{border-bottom:3px double #336;margin-bottom:1em}\n"
      "h1{margin:.6em 0 .2em;font-size:1.6em;color:#336}\n"
      "header p{margin:.3em 0}\n"
      "a{color:#236}\n"
      "article{border:1px solid #bbc;border-radius:6px;padding:.2em .9em;margin:0 0 1em;"
      "background:#fff}\n"
      "h2{font-size:1.15em;margin:.5em 0 .2em;overflow-wrap:anywhere}\n"
      ".by{margin:0;color:#555;font-size:.9em}\n"
      ".text{white-space:pre-wrap;overflow-wrap:anywhere;font-family:monospace}\n"
      "@media (prefers-color-scheme:dark){"
      "body{color:#e4e4dc;background:#16161d}"
      "header{border-color:#8a8ac0}"
      "h1{color:#aab0f0}"
      "a{color:#9ccaff}"
      "article{border-color:#3c3c50;background:#20202a}"
      ".by{color:#a8a8b4}}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<header>\n"
      "<h1>" +
      t + "</h1>\n<p>The trading post: ";
  if (head.shown < head.ads) {
    *out += "the newest ";
    AppendNumber(head.shown, out);
    *out += " of ";
  }
  AppendNumber(head.ads, out);
  *out += head.ads == 1 ? " ad" : " ads";
  *out += head.shown > 1 ? ", newest first." : ".";
  *out += "</p>\n";
  if (!head.call.empty()) {
    std::string call = MarkupText(head.call);
    *out += "<p>Call the BBS: <a href=\"" + call + "\">" + call + "</a></p>\n";
  }
  if (!head.feedUrl.empty()) {
    *out += "<p>The newest ads as a feed: <a href=\"" + MarkupText(head.feedUrl) + "\">" +
            MarkupText(head.feedUrl) + "</a></p>\n";
  }
  // Shown as the SysOp's clock tells it, to the minute, with its offset.
  *out += "<p>Made <time datetime=\"" + head.made + "\">" + head.made.substr(0, 10) + " " +
          head.made.substr(11, 5) + " " + head.made.substr(19) + "</time>.</p>\n";
  *out +=
      "</header>\n"
      "<main>\n";
}

char* PutHtmlAd(const ItemRecord& ad, AdId id, char* at) {
  at = Put(at, "<article id=\"ad-");
  at = PutUuid(id, at);
  at = Put(at, "\">\n<h2>");
  at = PutNameOr(ad.ItemName, "(no name)", at);
  at = Put(at, "</h2>\n<p class=\"by\">By ");
  at = PutNameOr(ad.EnteredBy, "(unknown)", at);
  // The ISO date goes straight to its place: read back from a buffer on the
  // stack, its pieces would stall the copy.
  char* iso = Put(at, ", <time datetime=\"");
  if (IsoOf(ad.DateEntered, iso)) {
    at = Put(iso + 10, "\">");
    // Shown as ISO too, readable everywhere; made again from the stored
    // digits rather than read back from where they were just written.
    PutIso(ad.DateEntered, at);
    at = Put(at + 10, "</time>");
  } else if (HasText(ad.DateEntered)) {
    at = Put(at, ", ");
    at = PutField<Escape::Markup>(ad.DateEntered, at);
  }
  at = Put(at, "</p>\n");
  FieldSpan texts[DescriptionLineCount];
  for (int k = 0; k < DescriptionLineCount; ++k)
    texts[k] = TextOf<Escape::Markup>(ad.Description[k]);
  int used = LinesUsed(ad, texts);
  if (used > 0) {
    at = Put(at, "<p class=\"text\">");
    for (int k = 0; k < used; ++k) {
      if (k > 0) at = Put(at, "<br>");
      at = PutKnownField<Escape::Markup>(ad.Description[k], texts[k], at);
    }
    at = Put(at, "</p>\n");
  }
  return Put(at, "</article>\n");
}

void AppendHtmlAd(const ItemRecord& ad, AdId id, std::string* out) {
  // Written whole on the stack and appended in one piece.
  char article[AdTextRoom];
  out->append(article, static_cast<size_t>(PutHtmlAd(ad, id, article) - article));
}

void AppendHtmlEnd(int shown, std::string* out) {
  if (shown == 0) Append(out, "<p>There are no ads at the moment.</p>\n");
  Append(out, "</main>\n</body>\n</html>\n");
}

void AppendAtomFeed(const FeedHead& head, const std::vector<FeedAd>& ads, const std::string& today,
                    std::string* out) {
  // The feed is as new as its newest ad; ISO dates sort as text.
  std::string newest;
  for (const FeedAd& f : ads) {
    std::string iso = IsoOfAd(*f.ad);
    if (iso > newest) newest = iso;
  }
  if (newest.empty()) newest = IsoDate(today);
  if (newest.empty()) newest = "1970-01-01";
  std::string t = MarkupText(head.title);
  // The feed's own id, from the BBS's name: the same feed keeps it.
  AdId feedId = NameId("feed\n" + head.title);
  const std::string page = MarkupText(head.pageUrl);
  *out +=
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "<title>" +
      t + "</title>\n<subtitle>The newest ads of the trading post</subtitle>\n<id>";
  AppendAdId(feedId, out);
  *out += "</id>\n";
  if (!head.feedUrl.empty()) {
    *out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" + MarkupText(head.feedUrl) +
            "\"/>\n<link rel=\"alternate\" type=\"text/html\" href=\"" + page + "\"/>\n";
  }
  *out += "<updated>" + AtomTime(newest) + "</updated>\n<author><name>" + t +
          "</name></author>\n<generator>swsysop</generator>\n";
  for (const FeedAd& f : ads) {
    const ItemRecord& ad = *f.ad;
    std::string iso = IsoOfAd(ad);
    Append(out, "<entry>\n<id>");
    AppendAdId(f.id, out);
    Append(out, "</id>\n<title>");
    AppendNameOr(ad.ItemName, "(no name)", out);
    Append(out, "</title>\n");
    if (!head.pageUrl.empty()) {
      // The ad's own place on the page.
      char uuid[36];
      PutUuid(f.id, uuid);
      *out += "<link rel=\"alternate\" type=\"text/html\" href=\"" + page + "#ad-" +
              std::string(uuid, sizeof uuid) + "\"/>\n";
    }
    *out += "<updated>" + AtomTime(iso.empty() ? newest : iso) + "</updated>\n<author><name>";
    AppendNameOr(ad.EnteredBy, "(unknown)", out);
    Append(out, "</name></author>\n<content type=\"text\">");
    int used = LinesUsed(ad);
    for (int k = 0; k < used; ++k) {
      if (k > 0) *out += '\n';
      AppendField<Escape::Markup>(ad.Description[k], out);
    }
    Append(out, "</content>\n</entry>\n");
  }
  Append(out, "</feed>\n");
}
