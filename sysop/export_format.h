#pragma once
// The ads as the world outside the BBS reads them: one JSON object per line,
// a web page, an Atom feed. Pure text work: records in, UTF-8 out, appended
// to the caller's buffer so that 32,767 ads cost little more than a copy.

#include <string>
#include <vector>

#include "common/records.h"
#include "sysop/ad_id.h"

/// A field's CP437 bytes as UTF-8 text, without control codes (0-31, 127) and
/// without blanks at either end.
std::string ExportText(const char* field, size_t width);
/// "YYYY-MM-DD" for a stored "MM-DD-YYYY" that names a day of the calendar
/// (years 1-9999); "" for anything else.
std::string IsoDate(const std::string& stored);
/// UTF-8 text (the SysOp's, already clean, or a field's as ExportText makes
/// it) escaped for HTML and XML: & < > " and '.
std::string MarkupText(const std::string& utf8);
/// Text from the SysOp's command line made safe for any page: bytes that are
/// no well-formed UTF-8 become U+FFFD, control codes go.
std::string CleanUtf8(const std::string& text);

/// The most one ad takes as a JSON line or an article of the page.
constexpr size_t AdTextRoom = ItemRecordSize * 6 + 8 + 512;

/// Ad `recordNo` (from 1) as a JSON object and a line end: record, id,
/// entered_by, date_entered, date (ISO, or null), item_name, description.
void AppendJsonLine(const ItemRecord& ad, int recordNo, AdId id, std::string* out);
/// The same written at `at`, which has room for AdTextRoom bytes; returns the
/// end.
char* PutJsonLine(const ItemRecord& ad, int recordNo, AdId id, char* at);
/// What the page says around its ads. Texts are UTF-8, the addresses
/// checked already.
struct PageHead {
  std::string title;
  int ads = 0;          ///< ads on the board
  int shown = 0;        ///< the newest of them that the page shows
  std::string made;     ///< when: "YYYY-MM-DDTHH:MM:SS+hh:mm"
  std::string feedUrl;  ///< the feed's address, linked; "" for none
  std::string call;     ///< how to reach the BBS (telnet://...), linked; "" for none
};
/// The web page: its start, each ad (newest first), its end.
void AppendHtmlStart(const PageHead& head, std::string* out);
void AppendHtmlAd(const ItemRecord& ad, AdId id, std::string* out);
/// An ad of the page written at `at` (room for AdTextRoom bytes); returns the
/// end.
char* PutHtmlAd(const ItemRecord& ad, AdId id, char* at);
void AppendHtmlEnd(int shown, std::string* out);

/// One entry of the feed.
struct FeedAd {
  const ItemRecord* ad;
  AdId id;
};
/// What the feed says of itself.
struct FeedHead {
  std::string title;    ///< UTF-8
  std::string feedUrl;  ///< its own address, or ""
  std::string pageUrl;  ///< the page's, which each entry links to the ad on it; "" with feedUrl
};
/// The Atom feed of `ads` (newest first, as many as it holds). `today`
/// ("MM-DD-YYYY") dates the feed when no ad has a date.
void AppendAtomFeed(const FeedHead& head, const std::vector<FeedAd>& ads, const std::string& today,
                    std::string* out);
