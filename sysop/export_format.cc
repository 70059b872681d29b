#include "sysop/export_format.h"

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

// UTF-8 text (the SysOp's, already clean) escaped for HTML and XML.
std::string Markup(const std::string& s) {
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
  AppendAdId(id, out);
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
  AppendAdId(id, out);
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
  AdId feedId = NameId(name);
  *out +=
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "<title>" +
      t + "</title>\n<subtitle>The newest ads of the trading post</subtitle>\n<id>";
  AppendAdId(feedId, out);
  *out += "</id>\n<updated>" + AtomTime(newest) + "</updated>\n<author><name>" + t +
          "</name></author>\n<generator>swsysop</generator>\n";
  for (const FeedAd& f : ads) {
    const ItemRecord& ad = *f.ad;
    std::string iso = IsoOfAd(ad);
    Put(out, "<entry>\n<id>");
    AppendAdId(f.id, out);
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
