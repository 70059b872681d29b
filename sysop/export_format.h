#pragma once
// The ads as the world outside the BBS reads them: one JSON object per line,
// a web page, an Atom feed. Pure text work: records in, UTF-8 out.

#include <string>
#include <vector>

#include "common/records.h"

/// One ad as exported: every text field CP437 made UTF-8, control codes gone,
/// blanks at both ends removed.
struct ExportedAd {
  int recordNo = 0;  ///< from 1, as the listings number it
  std::string id;    ///< "urn:uuid:...", from the ad's own bytes (see AdIds)
  std::string enteredBy;
  std::string dateEntered;  ///< as stored
  std::string isoDate;      ///< "YYYY-MM-DD"; "" when the stored date is not a date
  std::string itemName;
  std::string description[DescriptionLineCount];
};

/// A field's CP437 bytes as UTF-8 text, without control codes (0-31, 127) and
/// without blanks at either end.
std::string ExportText(const char* field, size_t width);
/// "YYYY-MM-DD" for a stored "MM-DD-YYYY" that names a day of the calendar
/// (years 1-9999); "" for anything else.
std::string IsoDate(const std::string& stored);
/// Text from the SysOp's command line made safe for any page: bytes that are
/// no well-formed UTF-8 become U+FFFD, control codes go.
std::string CleanUtf8(const std::string& text);

/// The ads of an item file, record 1 first, with their ids: a hash of the
/// record's bytes, so an ad keeps its id when records before it are erased.
/// Ads with the same bytes are told apart by how many came before them.
std::vector<ExportedAd> ExportAds(const std::vector<ItemRecord>& records);

/// One ad as a JSON object and a line end.
std::string JsonLine(const ExportedAd& ad);
/// The start of the web page, before the ads (newest first) and HtmlEnd.
std::string HtmlStart(const std::string& title, int adCount);
/// One ad as an article of the page.
std::string HtmlAd(const ExportedAd& ad);
std::string HtmlEnd(int adCount);
/// The Atom feed of `ads` (newest first, as many as it should hold). `today`
/// ("MM-DD-YYYY") dates the feed when no ad has a date.
std::string AtomFeed(const std::string& title, const std::vector<const ExportedAd*>& ads,
                     const std::string& today);
