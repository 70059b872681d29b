/*
 * Builds item records in memory, runs them through the JSON, page and feed writers, and compares
 * the text that comes back. Expected text is mostly a literal, but the widest sweep takes it from
 * ExportText, so that function's own test has to hold before the sweep proves anything. Pages are
 * searched for fragments rather than compared whole, so style and layout can change without
 * touching the tests.
 */
#include "sysop/export_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Moves on by one byte after a match, so overlapping matches would count too; no needle used here
// can overlap itself.
size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

ItemRecord Ad(const std::string& by, const std::string& date, const std::string& name,
              const std::string& line1 = "") {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, by);
  SetField(r.DateEntered, date);
  SetField(r.ItemName, name);
  SetField(r.Description[0], line1);
  return r;
}

TEST(ExportFormat, StoredDatesAsIso) {
  // Leap years are tried by all three rules: 1992 divides by 4, 1900 by 100 but not 400, 2000 by
  // 400. "1-15-1991 " has the right length and fails on its dashes, while "01-15-91" fails on
  // length alone. ':' and '/' are the characters just outside '0' to '9'.
  struct Row {
    const char* stored;
    const char* iso;
  } rows[] = {
      {"01-15-1991", "1991-01-15"}, {"02-29-1992", "1992-02-29"}, {"02-29-2000", "2000-02-29"},
      {"02-29-1900", ""},           {"02-29-1991", ""},           {"13-01-1991", ""},
      {"00-10-1991", ""},           {"01-00-1991", ""},           {"04-31-1991", ""},
      {"12-31-0000", ""},           {"1-15-1991 ", ""},           {"01/15/1991", ""},
      {"01-15-199x", ""},           {"          ", ""},           {"01-15-91", ""},
      {"01-15-199 ", ""},           {" 1-15-1991", ""},           {"01-15-19:1", ""},
      {"01-15-19/1", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    EXPECT_EQ(r.iso, IsoDate(r.stored));
  }
}

TEST(ExportFormat, FieldTextMadeUtf8WithoutControlsOrEndBlanks) {
  struct Row {
    // A string with its own length, since one row holds a zero byte at which a plain C string
    // would end.
    std::string field;
    const char* text;
  } rows[] = {
      {"  Caf\x82 table   ", "Café table"},
      {"\xC9\xCD\xBB box \xB0\xDB", "╔═╗ box ░█"},
      {std::string("a\0b\x1b[31mc\x7f", 10), "ab[31mc"},
      {" \x01 inner  blanks \x02 ", "inner  blanks"},
      {"\xFF", "\u00A0"},  // the no-break space is no blank
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.text, ExportText(r.field.data(), r.field.size()));
  }
}

TEST(ExportFormat, CommandLineTextKeptToWellFormedCharacters) {
  // The tab is dropped, not turned into a blank.
  EXPECT_EQ("Nimbulon BBS é", CleanUtf8("Nimbulon\t BBS \xC3\xA9"));
  // 0xFF can begin no character, and 0xC3 lacks its second byte; each costs one replacement
  // character and the 'b' between them survives. The literal is split because "\xFFb" would be
  // read as one longer hex escape.
  EXPECT_EQ("a\uFFFDb\uFFFD", CleanUtf8("a\xFF"
                                        "b\xC3"));
  // The three bytes are replaced together, by one U+FFFD and not three.
  EXPECT_EQ("\uFFFD", CleanUtf8("\xED\xA0\x80"));  // a surrogate: not a character
}

TEST(ExportFormat, JsonLineEscapesAndNullDate) {
  // The date is ten characters wide like a real one, but has no dash in third place: its trimmed
  // text is kept and the ISO date is null.
  ItemRecord ad = Ad("JOHN \"JJ\" SMITH", "  n/a     ", "back\\slash", "x");
  AdId id = AdIds(&ad, 1)[0];
  std::string line;
  AppendJsonLine(ad, 7, id, &line);
  // Compared whole, which fixes the order of the keys, the four description entries even when
  // blank, and the line end.
  EXPECT_EQ("{\"record\":7,\"id\":\"" + IdText(id) +
                "\",\"entered_by\":\"JOHN \\\"JJ\\\" SMITH\",\"date_entered\":\"n/a\","
                "\"date\":null,\"item_name\":\"back\\\\slash\",\"description\":[\"x\",\"\",\"\","
                "\"\"]}\n",
            line);
}

// Quote and backslash are enough here: ExportText has removed the control codes already, and no
// byte of a multi-byte UTF-8 character equals either.
std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Every field of a line or an article holds what ExportText makes of it,
// escaped, whichever way it is written: text that goes out as it is, with
// the character to escape, the control code or the CP437 letter at the start,
// in the middle or at the end of the field (the last bytes are looked at
// apart from the rest), behind blanks or before them.
TEST(ExportFormat, EveryFieldAsExportTextMakesIt) {
  const std::string texts[] = {
      "",         "plain words", "x",
      "&",        "\"quoted\"",  "back\\slash",
      "<tag>",    "it's",        "\x01",
      "\x7f",     "a\x1b[1mb",   "Caf\x82",
      "\xDB\xB0", "~tilde~",     "ends with \x02",
  };
  // The widest field, so that every place fits every field.
  for (const std::string& text : texts) {
    // The places fall on both sides of the 8-byte and 16-byte steps in which fields are scanned.
    // In the ten-character date, 9 leaves room for one character of the text, and 30 and 50 leave
    // only blanks.
    for (size_t at : {size_t{0}, size_t{1}, size_t{7}, size_t{9}, size_t{30}, size_t{50}}) {
      for (bool fill : {false, true}) {
        ItemRecord ad;
        BlankItem(&ad);
        std::string field = std::string(at, ' ') + text;
        if (fill) field += std::string(70, 'f');
        SCOPED_TRACE(field);
        // Cuts the text at the field's width and leaves the blanks behind a shorter one. The
        // expected text is read back from the cut field: "plain words" behind nine blanks gives
        // the date "p".
        auto set = [&](char* f, size_t width) {
          std::memcpy(f, field.data(), std::min(width, field.size()));
          return ExportText(f, width);
        };
        std::string by = set(ad.EnteredBy, NameWidth);
        std::string date = set(ad.DateEntered, DateWidth);
        std::string name = set(ad.ItemName, ItemNameWidth);
        std::string lines[DescriptionLineCount];
        for (int k = 0; k < DescriptionLineCount; ++k)
          lines[k] = set(ad.Description[k], DescriptionWidth);
        AdId id = AdIds(&ad, 1)[0];
        std::string line;
        AppendJsonLine(ad, 1, id, &line);
        // The date is null in every round, as none of the texts forms a calendar day.
        std::string json = "\"entered_by\":\"" + JsonEscaped(by) + "\",\"date_entered\":\"" +
                           JsonEscaped(date) + "\",\"date\":null,\"item_name\":\"" +
                           JsonEscaped(name) + "\",\"description\":[\"" + JsonEscaped(lines[0]);
        for (int k = 1; k < DescriptionLineCount; ++k) json += "\",\"" + JsonEscaped(lines[k]);
        EXPECT_NE(std::string::npos, line.find(json + "\"]}\n")) << line;
        std::string page;
        AppendHtmlAd(ad, id, &page);
        std::string html = "<h2>" + (name.empty() ? "(no name)" : MarkupText(name)) +
                           "</h2>\n<p class=\"by\">By " +
                           (by.empty() ? "(unknown)" : MarkupText(by)) +
                           (date.empty() ? "" : ", " + MarkupText(date)) + "</p>\n";
        // All four lines hold the same bytes, so the first being empty means no paragraph at all,
        // and otherwise none is left off the end.
        if (!lines[0].empty()) {
          html += "<p class=\"text\">" + MarkupText(lines[0]);
          for (int k = 1; k < DescriptionLineCount; ++k) html += "<br>" + MarkupText(lines[k]);
          html += "</p>\n";
        }
        EXPECT_NE(std::string::npos, page.find(html + "</article>\n")) << page;
      }
    }
  }
}

// Every field full to its width with the character of the longest form: each
// ad is written whole before it is appended, and must fit.
TEST(ExportFormat, AdOfLongestCharactersWrittenWhole) {
  struct Row {
    char fill;
    std::string json, markup;
  } rows[] = {{'"', "\\\"", "&quot;"}, {'\xDB', "█", "█"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.markup);
    ItemRecord ad;
    // Fills the record as raw bytes, so the counts below also show that each of its bytes is
    // written exactly once.
    std::memset(&ad, r.fill, sizeof ad);
    AdId id = AdIds(&ad, 1)[0];
    std::string line, page;
    AppendJsonLine(ad, MaxRecordCount, id, &line);
    AppendHtmlAd(ad, id, &page);
    // The fixed text around the fields contains neither needle, so every match comes from a field.
    EXPECT_EQ(ItemRecordSize, static_cast<int>(Count(line, r.json))) << line;
    EXPECT_EQ(ItemRecordSize, static_cast<int>(Count(page, r.markup))) << page;
  }
}

PageHead Head(const std::string& title) {
  PageHead head;
  head.title = title;
  head.ads = head.shown = 1;
  // AppendHtmlStart cuts this by position: the day from 0, the minute from 11, the offset from 19.
  // A shorter text would make substr throw, so every head needs one.
  head.made = "1991-02-01T09:05:00+01:00";
  return head;
}

TEST(ExportFormat, PageAndFeedEscapeEveryField) {
  ItemRecord ad = Ad("<i>Eve</i>", "01-15-1991", "Tom & Jerry's \"box\"", "<script>");
  AdId id = AdIds(&ad, 1)[0];
  std::string page;
  AppendHtmlStart(Head("A&B <BBS>"), &page);
  AppendHtmlAd(ad, id, &page);
  AppendHtmlEnd(1, &page);
  EXPECT_NE(std::string::npos, page.find("<title>A&amp;B &lt;BBS&gt; - trading post</title>"));
  std::string letters;
  AppendHtmlStart(Head("Café ╔═╗"), &letters);  // the SysOp's title is UTF-8 already
  EXPECT_NE(std::string::npos, letters.find("<h1>Café ╔═╗</h1>"));
  EXPECT_NE(std::string::npos, page.find("<h2>Tom &amp; Jerry&#39;s &quot;box&quot;</h2>"));
  EXPECT_NE(
      std::string::npos,
      page.find("By &lt;i&gt;Eve&lt;/i&gt;, <time datetime=\"1991-01-15\">1991-01-15</time>"));
  // The page uses the id without its first nine characters; the feed's own id element keeps them.
  EXPECT_NE(std::string::npos, page.find("<article id=\"ad-" + IdText(id).substr(9) + "\">"));
  EXPECT_EQ(std::string::npos, page.find("<script>"));
  std::string feed;
  AppendAtomFeed({"A&B", "", ""}, {{&ad, id}}, "02-01-1991", &feed);
  EXPECT_NE(std::string::npos, feed.find("<title>A&amp;B</title>"));
  EXPECT_NE(std::string::npos, feed.find("<id>" + IdText(id) + "</id>"));
  EXPECT_NE(std::string::npos, feed.find("<content type=\"text\">&lt;script&gt;</content>"));
  EXPECT_NE(std::string::npos, feed.find("<updated>1991-01-15T00:00:00Z</updated>"));
  EXPECT_EQ(std::string::npos, feed.find("<link"));
}

TEST(ExportFormat, PageTellsWhenAndHowToCallAndLinksTheFeed) {
  PageHead head = Head("BBS");
  head.ads = 120;
  // Only the numbers matter to the start of the page, so no ads are built.
  head.shown = 20;
  head.feedUrl = "https://bbs.example.org/ads/ads.atom?a&b";
  head.call = "telnet://bbs.example.org:2323";
  std::string page;
  AppendHtmlStart(head, &page);
  AppendHtmlEnd(head.shown, &page);
  for (const char* says : {
           "<p>The trading post: the newest 20 of 120 ads, newest first.</p>",
           "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"BBS - the newest ads\" "
           "href=\"https://bbs.example.org/ads/ads.atom?a&amp;b\">",
           "<p>Call the BBS: <a href=\"telnet://bbs.example.org:2323\">"
           "telnet://bbs.example.org:2323</a></p>",
           "<p>Made <time datetime=\"1991-02-01T09:05:00+01:00\">1991-02-01 09:05 "
           "+01:00</time>.</p>",
           "<meta name=\"color-scheme\" content=\"light dark\">",
           "@media (prefers-color-scheme:dark)",
       }) {
    EXPECT_NE(std::string::npos, page.find(says)) << says;
  }
  // Without them, neither link; and a board without ads says so.
  std::string empty;
  PageHead none = Head("BBS");
  none.ads = none.shown = 0;
  AppendHtmlStart(none, &empty);
  AppendHtmlEnd(0, &empty);
  EXPECT_EQ(std::string::npos, empty.find("<a "));
  EXPECT_EQ(std::string::npos, empty.find("<link"));
  EXPECT_NE(std::string::npos, empty.find("<p>The trading post: 0 ads.</p>"));
  EXPECT_NE(std::string::npos, empty.find("<p>There are no ads at the moment.</p>"));
}

TEST(ExportFormat, FeedLinksItselfThePageAndEachAdOnIt) {
  ItemRecord ad = Ad("Jane", "01-15-1991", "Lamp");
  AdId id = AdIds(&ad, 1)[0];
  std::string feed;
  AppendAtomFeed({"BBS", "https://x.org/ads/ads.atom", "https://x.org/ads/ads.html"}, {{&ad, id}},
                 "02-01-1991", &feed);
  EXPECT_NE(std::string::npos,
            feed.find("<link rel=\"self\" type=\"application/atom+xml\" "
                      "href=\"https://x.org/ads/ads.atom\"/>\n<link rel=\"alternate\" "
                      "type=\"text/html\" href=\"https://x.org/ads/ads.html\"/>\n"));
  // The part after '#' must equal the article's id on the page, or the link would not reach the
  // ad.
  EXPECT_NE(std::string::npos, feed.find("<link rel=\"alternate\" type=\"text/html\" "
                                         "href=\"https://x.org/ads/ads.html#ad-" +
                                         IdText(id).substr(9) + "\"/>"));
}

TEST(ExportFormat, FeedWithoutDatesIsDatedToday) {
  ItemRecord ad = Ad("", "garbage!!!", "");
  std::string feed;
  AppendAtomFeed({"BBS", "", ""}, {{&ad, AdIds(&ad, 1)[0]}}, "02-01-1991", &feed);
  // Two matches: the feed's own date and that of its one entry, which falls back to the feed's.
  EXPECT_EQ(2u, Count(feed, "<updated>1991-02-01T00:00:00Z</updated>"));
  EXPECT_NE(std::string::npos, feed.find("<title>(no name)</title>"));
  EXPECT_NE(std::string::npos, feed.find("<author><name>(unknown)</name></author>"));
}

}  // namespace
