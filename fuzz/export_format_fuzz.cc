// An ad as a caller may have typed it, or damage left it, written as a JSON
// line and as an article of the web page, checked byte for byte against a
// model: each field's text is its bytes without blanks and control codes at
// either end and without control codes inside, CP437 made UTF-8; in JSON a
// quote and a backslash are escaped, in the page & < > " and ' are; a stored
// date that names a day is also given as YYYY-MM-DD. So no byte of an ad can
// open a tag, end an attribute or a JSON string, or reach the page as a
// control code, whatever part of a field it sits in.
//
// Input: a byte of choices (a date put in the date field, a field filled to
// its end), two bytes of record number, then the record's bytes (blanks for
// what is missing).

#include <cstddef>
#include <cstring>
#include <string>

#include "common/records.h"
#include "fuzz/fuzz.h"
#include "platform/cp437.h"
#include "sysop/ad_id.h"
#include "sysop/export_format.h"

namespace {

const char* const Dates[] = {"01-15-1991", "02-29-1992", "02-29-1900", "12-31-9999",
                             "13-01-1991", "00-10-1991", "1-5-1991  ", "01-15-0000"};
constexpr size_t DateCount = sizeof Dates / sizeof Dates[0];

bool Dropped(unsigned char c) { return c == ' ' || c < 32 || c == 127; }

std::string Shown(const char* field, size_t width) {
  const unsigned char* f = reinterpret_cast<const unsigned char*>(field);
  size_t start = 0, end = width;
  while (end > start && Dropped(f[end - 1])) --end;
  while (start < end && Dropped(f[start])) ++start;
  std::string text;
  for (size_t i = start; i < end; ++i) {
    if (f[i] < 32 || f[i] == 127) continue;
    text += f[i] >= 128 ? Cp437ToUtf8(f[i]) : std::string(1, static_cast<char>(f[i]));
  }
  return text;
}

std::string Json(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// "YYYY-MM-DD" for a stored MM-DD-YYYY of the calendar (years 1 on); "".
std::string Iso(const char* d) {
  auto digits = [&](int from, int n) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
      if (d[i] < '0' || d[i] > '9') return -1;
      v = v * 10 + d[i] - '0';
    }
    return v;
  };
  int m = digits(0, 2), day = digits(3, 2), y = digits(6, 4);
  if (d[2] != '-' || d[5] != '-' || m < 1 || m > 12 || day < 1 || y < 1) return "";
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[m - 1]) return "";
  return std::string(d + 6, 4) + "-" + std::string(d, 2) + "-" + std::string(d + 3, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  unsigned choices = FuzzByte(&in);
  int recordNo = 1 + static_cast<int>(FuzzByte(&in) << 8 | FuzzByte(&in)) % MaxRecordCount;
  std::string bytes = FuzzBytes(&in, ItemRecordSize);
  bytes.resize(ItemRecordSize, ' ');
  ItemRecord ad;
  std::memcpy(&ad, bytes.data(), sizeof ad);
  if (choices & 1) std::memcpy(ad.DateEntered, Dates[(choices >> 1) % DateCount], DateWidth);
  // A field filled to its last byte, where the quick copies end.
  if (choices & 16) std::memset(ad.ItemName + ItemNameWidth - 9, 'x', 9);
  const AdId id = AdIds(&ad, 1)[0];

  const std::string by = Shown(ad.EnteredBy, NameWidth), date = Shown(ad.DateEntered, DateWidth);
  const std::string name = Shown(ad.ItemName, ItemNameWidth), iso = Iso(ad.DateEntered);
  std::string lines[DescriptionLineCount];
  int used = 0;
  for (int k = 0; k < DescriptionLineCount; ++k) {
    lines[k] = Shown(ad.Description[k], DescriptionWidth);
    if (!lines[k].empty()) used = k + 1;
  }

  std::string json = "{\"record\":" + std::to_string(recordNo) + ",\"id\":\"" + IdText(id) +
                     "\",\"entered_by\":\"" + Json(by) + "\",\"date_entered\":\"" + Json(date) +
                     "\",\"date\":" + (iso.empty() ? "null" : "\"" + iso + "\"") +
                     ",\"item_name\":\"" + Json(name) + "\",\"description\":[";
  for (int k = 0; k < DescriptionLineCount; ++k)
    json += std::string(k > 0 ? "," : "") + "\"" + Json(lines[k]) + "\"";
  json += "]}\n";
  std::string line;
  AppendJsonLine(ad, recordNo, id, &line);
  FuzzCheck(line == json, "the JSON line is not the ad's fields, escaped");

  std::string article = "<article id=\"ad-" + IdText(id).substr(9) + "\">\n<h2>" +
                        (name.empty() ? "(no name)" : MarkupText(name)) +
                        "</h2>\n<p class=\"by\">By " + (by.empty() ? "(unknown)" : MarkupText(by));
  if (!iso.empty()) {
    article += ", <time datetime=\"" + iso + "\">" + iso + "</time>";
  } else if (!date.empty()) {
    article += ", " + MarkupText(date);
  }
  article += "</p>\n";
  if (used > 0) {
    article += "<p class=\"text\">";
    for (int k = 0; k < used; ++k) article += (k > 0 ? "<br>" : "") + MarkupText(lines[k]);
    article += "</p>\n";
  }
  article += "</article>\n";
  std::string page;
  AppendHtmlAd(ad, id, &page);
  FuzzCheck(page == article, "the article is not the ad's fields, escaped");
  return 0;
}
