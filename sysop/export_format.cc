#include "sysop/export_format.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// UTF-8 of every CP437 code, made once: the export of 32,767 ads converts
// every byte of the file.
struct Utf8Table {
  std::string of[256];
  Utf8Table() {
    for (int c = 0; c < 256; ++c) of[c] = Cp437ToUtf8(static_cast<unsigned char>(c));
  }
};

const Utf8Table& Table() {
  static const Utf8Table table;
  return table;
}

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

bool Digits(const std::string& s, size_t at, size_t n, int* value) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// FNV-1a over the bytes, then a mixer so that every bit of the result
// depends on every byte; two bases give 128 bits. Not a secret: an id only.
uint64_t Hash64(const std::string& bytes, uint64_t basis) {
  uint64_t h = basis;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

// A name-based UUID of the vendor-specific kind (version 8) for `bytes`.
std::string UuidOf(const std::string& bytes) {
  uint64_t hi = Hash64(bytes, 0xcbf29ce484222325ULL);
  uint64_t lo = Hash64(bytes, 0x84222325cbf29ce4ULL);
  hi = (hi & ~0xF000ULL) | 0x8000ULL;                         // version 8
  lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
  char text[64];
  std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(hi >> 32), static_cast<unsigned>((hi >> 16) & 0xFFFF),
                static_cast<unsigned>(hi & 0xFFFF), static_cast<unsigned>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  return text;
}

void JsonString(const std::string& s, std::string* out) {
  *out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') *out += '\\';
    *out += c;
  }
  *out += '"';
}

// Text for HTML and XML alike, in elements and in quoted attributes.
std::string Escaped(const std::string& s) {
  std::string out;
  out.reserve(s.size());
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

std::string OrUnknown(const std::string& s, const char* missing) { return s.empty() ? missing : s; }

// The description without the empty lines after the last one written.
int LinesUsed(const ExportedAd& ad) {
  int used = DescriptionLineCount;
  while (used > 0 && ad.description[used - 1].empty()) --used;
  return used;
}

// An ad's day as an Atom date: the stored date has no time of day or zone.
std::string AtomTime(const std::string& isoDate) { return isoDate + "T00:00:00Z"; }

}  // namespace

std::string ExportText(const char* field, size_t width) {
  const Utf8Table& table = Table();
  size_t first = 0, last = width;
  // Control codes and blanks at the ends go alike: a control code between two
  // blanks leaves no blank behind.
  auto droppedAtEnd = [&](size_t i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    return c == ' ' || IsControl(c);
  };
  while (first < last && droppedAtEnd(first)) ++first;
  while (last > first && droppedAtEnd(last - 1)) --last;
  std::string out;
  out.reserve(last - first);
  for (size_t i = first; i < last; ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 128) {
      if (!IsControl(c)) out += static_cast<char>(c);
    } else {
      out += table.of[c];
    }
  }
  return out;
}

std::string IsoDate(const std::string& stored) {
  if (stored.size() != 10 || stored[2] != '-' || stored[5] != '-') return "";
  int m = 0, d = 0, y = 0;
  if (!Digits(stored, 0, 2, &m) || !Digits(stored, 3, 2, &d) || !Digits(stored, 6, 4, &y))
    return "";
  static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return "";
  int days = monthDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0);
  if (d > days) return "";
  return stored.substr(6, 4) + "-" + stored.substr(0, 2) + "-" + stored.substr(3, 2);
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

std::vector<ExportedAd> ExportAds(const std::vector<ItemRecord>& records) {
  std::vector<ExportedAd> ads(records.size());
  std::unordered_map<std::string, int> seen;
  for (size_t i = 0; i < records.size(); ++i) {
    const ItemRecord& r = records[i];
    ExportedAd& ad = ads[i];
    ad.recordNo = static_cast<int>(i + 1);
    std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    int before = seen[bytes]++;
    // The first of equal ads is hashed alone, so that it keeps its id when
    // a copy is posted after it.
    ad.id = UuidOf(before == 0 ? bytes : bytes + "#" + std::to_string(before));
    ad.enteredBy = ExportText(r.EnteredBy, NameWidth);
    ad.dateEntered = ExportText(r.DateEntered, DateWidth);
    ad.isoDate = IsoDate(FieldText(r.DateEntered));
    ad.itemName = ExportText(r.ItemName, ItemNameWidth);
    for (int k = 0; k < DescriptionLineCount; ++k)
      ad.description[k] = ExportText(r.Description[k], DescriptionWidth);
  }
  return ads;
}

std::string JsonLine(const ExportedAd& ad) {
  std::string out = "{\"record\":" + std::to_string(ad.recordNo) + ",\"id\":";
  JsonString(ad.id, &out);
  out += ",\"entered_by\":";
  JsonString(ad.enteredBy, &out);
  out += ",\"date_entered\":";
  JsonString(ad.dateEntered, &out);
  out += ",\"date\":";
  if (ad.isoDate.empty()) {
    out += "null";
  } else {
    JsonString(ad.isoDate, &out);
  }
  out += ",\"item_name\":";
  JsonString(ad.itemName, &out);
  out += ",\"description\":[";
  for (int k = 0; k < DescriptionLineCount; ++k) {
    if (k > 0) out += ',';
    JsonString(ad.description[k], &out);
  }
  out += "]}\n";
  return out;
}

std::string HtmlStart(const std::string& title, int adCount) {
  std::string t = Escaped(title);
  std::string count = adCount == 1 ? "1 ad" : std::to_string(adCount) + " ads";
  return "<!DOCTYPE html>\n"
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
         "<p>The trading post: " +
         count +
         ", newest first.</p>\n"
         "</header>\n"
         "<main>\n";
}

std::string HtmlAd(const ExportedAd& ad) {
  std::string date = Escaped(ad.dateEntered);
  if (!ad.isoDate.empty()) date = "<time datetime=\"" + ad.isoDate + "\">" + date + "</time>";
  std::string out = "<article id=\"ad-" + ad.id.substr(9) + "\">\n<h2>" +
                    Escaped(OrUnknown(ad.itemName, "(no name)")) + "</h2>\n<p class=\"by\">By " +
                    Escaped(OrUnknown(ad.enteredBy, "(unknown)"));
  if (!ad.dateEntered.empty()) out += ", " + date;
  out += "</p>\n";
  int used = LinesUsed(ad);
  if (used > 0) {
    out += "<p class=\"text\">";
    for (int k = 0; k < used; ++k) {
      if (k > 0) out += "<br>";
      out += Escaped(ad.description[k]);
    }
    out += "</p>\n";
  }
  return out + "</article>\n";
}

std::string HtmlEnd(int adCount) {
  std::string out;
  if (adCount == 0) out += "<p>There are no ads at the moment.</p>\n";
  return out + "</main>\n</body>\n</html>\n";
}

std::string AtomFeed(const std::string& title, const std::vector<const ExportedAd*>& ads,
                     const std::string& today) {
  // The feed is as new as its newest ad; "MM-DD-YYYY" dates sort as
  // "YYYY-MM-DD" once made ISO.
  std::string newest;
  for (const ExportedAd* ad : ads)
    if (ad->isoDate > newest) newest = ad->isoDate;
  if (newest.empty()) newest = IsoDate(today);
  if (newest.empty()) newest = "1970-01-01";
  std::string t = Escaped(title);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "<title>" +
      t + "</title>\n<subtitle>The newest ads of the trading post</subtitle>\n<id>" +
      UuidOf("feed\n" + title) + "</id>\n<updated>" + AtomTime(newest) +
      "</updated>\n<author><name>" + t + "</name></author>\n<generator>swsysop</generator>\n";
  for (const ExportedAd* ad : ads) {
    out += "<entry>\n<id>" + ad->id + "</id>\n<title>" +
           Escaped(OrUnknown(ad->itemName, "(no name)")) + "</title>\n<updated>" +
           AtomTime(ad->isoDate.empty() ? newest : ad->isoDate) + "</updated>\n<author><name>" +
           Escaped(OrUnknown(ad->enteredBy, "(unknown)")) + "</name></author>\n";
    out += "<content type=\"text\">";
    int used = LinesUsed(*ad);
    for (int k = 0; k < used; ++k) {
      if (k > 0) out += '\n';
      out += Escaped(ad->description[k]);
    }
    out += "</content>\n</entry>\n";
  }
  return out + "</feed>\n";
}
