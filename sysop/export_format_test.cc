#include "sysop/export_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
  struct Row {
    const char* stored;
    const char* iso;
  } rows[] = {
      {"01-15-1991", "1991-01-15"}, {"02-29-1992", "1992-02-29"}, {"02-29-2000", "2000-02-29"},
      {"02-29-1900", ""},           {"02-29-1991", ""},           {"13-01-1991", ""},
      {"00-10-1991", ""},           {"01-00-1991", ""},           {"04-31-1991", ""},
      {"12-31-0000", ""},           {"1-15-1991 ", ""},           {"01/15/1991", ""},
      {"01-15-199x", ""},           {"          ", ""},           {"01-15-91", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    EXPECT_EQ(r.iso, IsoDate(r.stored));
  }
}

TEST(ExportFormat, FieldTextMadeUtf8WithoutControlsOrEndBlanks) {
  struct Row {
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
  EXPECT_EQ("Nimbulon BBS é", CleanUtf8("Nimbulon\t BBS \xC3\xA9"));
  EXPECT_EQ("a\uFFFDb\uFFFD", CleanUtf8("a\xFF"
                                        "b\xC3"));
  EXPECT_EQ("\uFFFD", CleanUtf8("\xED\xA0\x80"));  // a surrogate: not a character
}

TEST(ExportFormat, IdsComeFromTheAdNotItsPlace) {
  ItemRecord a = Ad("JOHN SMITH", "01-15-1991", "Bike");
  ItemRecord b = Ad("JANE DOE", "01-16-1991", "Lamp");
  ItemRecord c = Ad("JOHN SMITH", "01-15-1991", "Bikes");
  std::vector<ExportedAd> before = ExportAds({a, b, c});
  std::vector<ExportedAd> after = ExportAds({b, c});
  EXPECT_EQ(before[1].id, after[0].id);
  EXPECT_EQ(before[2].id, after[1].id);
  EXPECT_NE(before[0].id, before[2].id);
  EXPECT_EQ(2, after[1].recordNo);
  EXPECT_EQ(0u, before[0].id.find("urn:uuid:"));
  EXPECT_EQ('8', before[0].id[9 + 14]);  // version 8: a name-based id of our own

  // Copies of one ad each get their own id; the first keeps the one it had.
  std::vector<ExportedAd> copies = ExportAds({a, b, a, a});
  EXPECT_EQ(before[0].id, copies[0].id);
  EXPECT_NE(copies[0].id, copies[2].id);
  EXPECT_NE(copies[2].id, copies[3].id);
}

TEST(ExportFormat, JsonLineEscapesAndNullDate) {
  std::vector<ExportedAd> ads =
      ExportAds({Ad("JOHN \"JJ\" SMITH", "  n/a     ", "back\\slash", "x")});
  std::string line = JsonLine(ads[0]);
  EXPECT_EQ("{\"record\":1,\"id\":\"" + ads[0].id +
                "\",\"entered_by\":\"JOHN \\\"JJ\\\" SMITH\",\"date_entered\":\"n/a\","
                "\"date\":null,\"item_name\":\"back\\\\slash\",\"description\":[\"x\",\"\",\"\","
                "\"\"]}\n",
            line);
}

TEST(ExportFormat, PageAndFeedEscapeEveryField) {
  std::vector<ExportedAd> ads =
      ExportAds({Ad("<i>Eve</i>", "01-15-1991", "Tom & Jerry's \"box\"", "<script>")});
  std::string page = HtmlStart("A&B <BBS>", 1) + HtmlAd(ads[0]) + HtmlEnd(1);
  EXPECT_NE(std::string::npos, page.find("<title>A&amp;B &lt;BBS&gt; - trading post</title>"));
  EXPECT_NE(std::string::npos, page.find("<h2>Tom &amp; Jerry&#39;s &quot;box&quot;</h2>"));
  EXPECT_NE(std::string::npos,
            page.find("By &lt;i&gt;Eve&lt;/i&gt;, <time datetime=\"1991-01-15\">"));
  EXPECT_EQ(std::string::npos, page.find("<script>"));
  std::string feed = AtomFeed("A&B", {&ads[0]}, "02-01-1991");
  EXPECT_NE(std::string::npos, feed.find("<title>A&amp;B</title>"));
  EXPECT_NE(std::string::npos, feed.find("<content type=\"text\">&lt;script&gt;</content>"));
  EXPECT_NE(std::string::npos, feed.find("<updated>1991-01-15T00:00:00Z</updated>"));
}

TEST(ExportFormat, FeedWithoutDatesIsDatedToday) {
  std::vector<ExportedAd> ads = ExportAds({Ad("", "garbage!!!", "")});
  std::string feed = AtomFeed("BBS", {&ads[0]}, "02-01-1991");
  EXPECT_EQ(2u, Count(feed, "<updated>1991-02-01T00:00:00Z</updated>"));
  EXPECT_NE(std::string::npos, feed.find("<title>(no name)</title>"));
}

}  // namespace
