/*
 * Checks how an export's command line is recognised and parsed. Accepted command lines sit in one
 * table with the fields they must yield, refused ones in another with the exact message. Each row
 * is parsed into a fresh ExportCommand, so a new option or rule is mostly covered by adding rows.
 */
#include "sysop/export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Brackets keep empty and blank arguments visible in a failure's trace: --export, json and an
// empty name give [--export][json][].
std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& a : args) joined += "[" + a + "]";
  return joined;
}

// The option counts at any position, but only as an argument of its own: --export=json is not
// recognised, although --newest, --url and --title also take the joined form. A line with /D is
// left to the purge options that ParseCommandLine reads.
TEST(ExportCommandLine, AnExportIsAskedForByItsOption) {
  EXPECT_TRUE(IsExportCommandLine({"--title", "x", "--export", "json"}));
  EXPECT_FALSE(IsExportCommandLine({"/D", "30"}));
  EXPECT_FALSE(IsExportCommandLine({"--export=json"}));
  EXPECT_FALSE(IsExportCommandLine({}));
}

// Expected values include the defaults: no file gives "-", no title gives "Swapola", no --newest
// gives 0. That 0 cannot be confused with a typed one, since --newest 0 is refused.
TEST(ExportCommandLine, CommandLinesTakenWithTheirAddresses) {
  struct Row {
    std::vector<std::string> args;
    ExportFormat format;
    // With --url, the exported file keeps its own name in its address and the other address swaps
    // the extension: feed.xml exported as atom gives feed.xml for the feed and feed.html for the
    // page. Without --url both stay empty.
    std::string file, title, pageUrl, feedUrl, call;
    int newest;
  } rows[] = {
      {{"--export", "json"}, ExportFormat::Json, "-", "Swapola", "", "", "", 0},
      {{"--newest=3", "--export", "json", "ads.json"},
       ExportFormat::Json,
       "ads.json",
       "Swapola",
       "",
       "",
       "",
       3},
      // The page and the feed link each other under one name, any folder's
      // slash added, a name's blank percent-encoded.
      {{"--export", "html", "/var/www/my ads.html", "--url", "https://bbs.example.org/ads",
        "--title", "My BBS"},
       ExportFormat::Html,
       "/var/www/my ads.html",
       "My BBS",
       "https://bbs.example.org/ads/my%20ads.html",
       "https://bbs.example.org/ads/my%20ads.atom",
       "",
       0},
      {{"--export", "atom", "feed.xml", "--url=HTTP://bbs.example.org/"},
       ExportFormat::Atom,
       "feed.xml",
       "Swapola",
       "HTTP://bbs.example.org/feed.html",
       "HTTP://bbs.example.org/feed.xml",
       "",
       0},
      {{"--export", "html", "-", "--call", "telnet://bbs.example.org:23"},
       ExportFormat::Html,
       "-",
       "Swapola",
       "",
       "",
       "telnet://bbs.example.org:23",
       0},
      // A title of blanks alone is none; bytes that are no UTF-8 are made so.
      {{"--export", "json", "--title", "   "}, ExportFormat::Json, "-", "Swapola", "", "", "", 0},
      {{"--export", "json", "--title", "Caf\xe9"},
       ExportFormat::Json,
       "-",
       "Caf\xef\xbf\xbd",
       "",
       "",
       "",
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Joined(r.args));
    // Made anew for each row, so that a default is really seen and not a value left by the row
    // before.
    ExportCommand c;
    std::string err;
    // A refused row ends the test here, as the fields of a failed parse mean nothing; later rows
    // are then not run.
    ASSERT_TRUE(ParseExportCommand(r.args, &c, &err)) << err;
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.file, c.file);
    // In the last row the lone byte E9 opens a UTF-8 sequence that never continues, so the title
    // carries U+FFFD (EF BF BD) in its place.
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.pageUrl, c.pageUrl);
    EXPECT_EQ(r.feedUrl, c.feedUrl);
    EXPECT_EQ(r.call, c.call);
    EXPECT_EQ(r.newest, c.newest);
  }
}

// Besides malformed values, the rows cover options that do not fit the format or the file, such as
// --call with atom or --url with "-". A number must be whole: 5x is refused, where a reply typed
// in the menu would be read as 5.
TEST(ExportCommandLine, CommandLinesRefusedSayWhy) {
  // The tail shared by the --url refusals; each row puts the option and the value as typed in
  // front of it.
  const std::string badUrl =
      ": the address of a web folder (https://HOST/PATH/), without blanks, quotes, ? or #";
  const std::string badCall =
      ": an address such as telnet://bbs.example.org:23 (telnet, ssh, rlogin, https or http), "
      "without blanks or quotes";
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--title", "x"}, "--export needs json, html or atom"},
      {{"--export"}, "--export needs json, html or atom"},
      {{"--export", "csv"}, "unknown export format \"csv\" (json, html or atom)"},
      {{"--export", "json", "--export", "html"}, "--export given twice"},
      {{"--export", "html"}, "--export html needs a file (- for standard output)"},
      {{"--export", "json", "a", "b"}, "unexpected \"b\" (see swsysop --help)"},
      {{"--export", "json", "--titles", "x"}, "unexpected \"--titles\" (see swsysop --help)"},
      {{"--export", "json", "--title"}, "--title needs the BBS's name"},
      {{"--export", "json", "--title", "a", "--title=b"}, "--title given twice"},
      {{"--export", "json", ""}, "the file to export to is empty"},
      // The door's own files, under any path and in any letter case.
      {{"--export", "json", "Swapola.Dat"},
       "Swapola.Dat: is a file of the door; export to another name"},
      {{"--export", "html", "door/SWAPOLA.MSG"},
       "door/SWAPOLA.MSG: is a file of the door; export to another name"},
      {{"--export", "json", "--newest", "0"}, "--newest 0: a number of ads, from 1"},
      {{"--export", "json", "--newest", "5x"}, "--newest 5x: a number of ads, from 1"},
      {{"--export", "json", "a.json", "--url", "https://x.org/"},
       "--url is for the page and the feed (--export html or atom)"},
      {{"--export", "html", "-", "--url", "https://x.org/"},
       "--url needs FILE, not -: the page's and the feed's addresses end in its name"},
      {{"--export", "html", "a.html", "--url", "ftp://x.org/"}, "--url ftp://x.org/" + badUrl},
      {{"--export", "html", "a.html", "--url", "https://x.org/?q=1"},
       "--url https://x.org/?q=1" + badUrl},
      {{"--export", "html", "a.html", "--url", "https://x.org/\"a"},
       "--url https://x.org/\"a" + badUrl},
      {{"--export", "atom", "a.atom", "--call", "telnet://x.org"},
       "--call is for the page (--export html)"},
      {{"--export", "html", "a.html", "--call", "gopher://x.org"},
       "--call gopher://x.org" + badCall},
      {{"--export", "html", "a.html", "--call", "telnet://x.org/<b>"},
       "--call telnet://x.org/<b>" + badCall},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Joined(r.args));
    ExportCommand c;
    std::string err;
    // Unlike the accepted table, a failure here does not stop the loop, so the message and the
    // remaining rows are still checked.
    EXPECT_FALSE(ParseExportCommand(r.args, &c, &err));
    // Compared in full, so rewording a message means changing its row too.
    EXPECT_EQ(r.err, err);
  }
}

}  // namespace
