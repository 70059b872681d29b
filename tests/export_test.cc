// swsysop --export as cron and a web server meet it: the JSON Lines read back
// by Python's json, the page checked by tidy and opened in headless Chromium,
// the feed read by a feed parser, and exports running while a door posts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/harness.h"

namespace {

// Checks JSON Lines against the item file they came from, field by field,
// with Python's own code page table: prints "ok COUNT" or what differs.
constexpr char JsonCheck[] = R"(import datetime, json, sys
raw = open(sys.argv[1], 'rb').read()
lines = open(sys.argv[2], 'rb').read().decode('utf-8').split('\n')
assert lines[-1] == '', 'no line end after the last ad'
lines = lines[:-1]
count = round(len(raw) / 367)
assert len(lines) == count, (len(lines), count)
drop = {c: None for c in list(range(32)) + [127]}
def text(b): return b.decode('cp437').translate(drop).strip(' ')
def iso(b):
    s = b.decode('latin-1')
    if len(s) != 10 or s[2] != '-' or s[5] != '-': return None
    if not all(c in '0123456789' for c in s[:2] + s[3:5] + s[6:]): return None
    try: return datetime.date(int(s[6:]), int(s[:2]), int(s[3:5])).isoformat()
    except ValueError: return None
ids = set()
for n, line in enumerate(lines, 1):
    ad = json.loads(line)
    r = raw[(n - 1) * 367:n * 367].ljust(367, b' ')
    want = {'record': n, 'id': ad['id'], 'entered_by': text(r[0:35]),
            'date_entered': text(r[35:45]), 'date': iso(r[35:45]), 'item_name': text(r[45:103]),
            'description': [text(r[103 + 66 * k:169 + 66 * k]) for k in range(4)]}
    assert ad == want, (n, ad, want)
    assert list(ad) == list(want), list(ad)
    assert ad['id'].startswith('urn:uuid:') and ad['id'] not in ids, ad['id']
    ids.add(ad['id'])
print('ok', len(lines))
)";

// Reads an Atom feed with feedparser: "ok" and one "id<TAB>title<TAB>author"
// line per entry, or why it is no good feed.
constexpr char FeedCheck[] = R"(import sys
try:
    import feedparser
except ImportError:
    print('skip: python3-feedparser is not installed'); sys.exit(0)
d = feedparser.parse(sys.argv[1])
if d.bozo: print('bozo', d.bozo_exception); sys.exit(1)
if d.version != 'atom10': print('version', d.version); sys.exit(1)
print('ok', d.feed.title)
for e in d.entries:
    assert e.updated_parsed is not None, e
    print(e.id + '\t' + e.title + '\t' + e.author)
)";

// The page's link to its feed and its ads' anchors, as a browser finds them,
// and the feed's links, as a feed reader does: one line each.
constexpr char LinkCheck[] = R"(import sys, html.parser
try:
    import feedparser
except ImportError:
    print('skip: python3-feedparser is not installed'); sys.exit(0)
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.feeds = []; self.anchors = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'link' and a.get('rel') == 'alternate' and a.get('type') == 'application/atom+xml':
            self.feeds.append(a['href'])
        if tag == 'article': self.anchors.append(a['id'])
p = Page(); p.feed(open(sys.argv[1], encoding='utf-8').read())
print('page links its feed', ' '.join(p.feeds))
d = feedparser.parse(sys.argv[2])
if d.bozo: print('bozo', d.bozo_exception); sys.exit(1)
for l in d.feed.links: print('feed links', l.rel, l.type, l.href)
page = [l.href for l in d.feed.links if l.rel == 'alternate'][0]
for e in d.entries:
    (link,) = [l for l in e.links if l.rel == 'alternate']
    base, _, anchor = link.href.partition('#')
    print('entry', 'to its ad' if base == page and anchor in p.anchors else 'BAD ' + link.href)
)";

// Works out each ad's id again from the item file's bytes as swsysop(8)
// says: XXH3-128 of its 367 bytes (those a last record cut short lacks as
// blanks), the seed the number of earlier ads with the same bytes, the 32
// hex digits a UUID of version 8. "ok COUNT", or the first that differs.
constexpr char IdCheck[] = R"(import json, sys
try:
    import xxhash
except ImportError:
    print('skip: python3-xxhash is not installed'); sys.exit(0)
raw = open(sys.argv[1], 'rb').read()
seen = {}
n = 0
for n, line in enumerate(open(sys.argv[2], encoding='utf-8'), 1):
    ad = raw[(n - 1) * 367:n * 367].ljust(367, b' ')
    copies = seen.get(ad, 0)
    seen[ad] = copies + 1
    h = xxhash.xxh3_128_hexdigest(ad, seed=copies)
    h = h[:12] + '8' + h[13:16] + '89ab'[int(h[16], 16) & 3] + h[17:]
    want = 'urn:uuid:%s-%s-%s-%s-%s' % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])
    got = json.loads(line)['id']
    assert got == want, (n, got, want)
print('ok', n)
)";

// A shell command's status and standard output (standard error joins it).
PipedRun Shell(const std::string& command) { return RunShell(command + " 2>&1"); }

// Debian's Python, which has the modules Debian installs, before any other on the PATH.
std::string Python() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

bool Have(const std::string& tool) {
  return Shell("command -v " + tool + " >/dev/null").status == 0;
}

std::string Ad(const std::string& by, const std::string& date, const std::string& name,
               const std::vector<std::string>& lines = {}) {
  return ItemBytes(by, date, name, lines);
}

// Ads of every awkward kind, ending in a damaged last record.
std::string AwkwardAds() {
  std::string items;
  items += Ad("JOHN SMITH", "01-15-1991", "Caf\x82 table \"oak\"", {"Fine \\ sturdy", "", "$20"});
  items += Ad("  Jos\x82 \x9a\x81", "02-29-1992", "\xC9\xCD\xCD\xBB Box \xB0\xB1\xB2\xDB",
              {"\xBA inside \xBA", "\x1b[5mBLINK\x1b[0m", std::string("nul\0byte", 8), "\x7f"});
  items += Ad("", "", "", {});
  items += Ad("<b>Eve</b> & co", "13-45-1991", "<script>alert(1)</script>", {"a'b\"c"});
  items += Ad("Jane Doe", "02-29-1991",
              "\x07\x08\x09\x0a\x0d"
              "bell",
              {"\xFF"
               "x"
               "\xFF"});
  items += Ad("JOHN SMITH", "01-15-1991", "Caf\x82 table \"oak\"", {"Fine \\ sturdy", "", "$20"});
  // 250 bytes of one more: more than half a record counts as a record.
  items += Ad("Last One", "12-31-1999", "cut short", {"this line is cut"}).substr(0, 250);
  return items;
}

class Export : public testing::Test {
 protected:
  void SetUp() override {
    TempDirMake(&dir_);
    WriteBytes("check_json.py", JsonCheck);
    WriteBytes("check_feed.py", FeedCheck);
    WriteBytes("check_links.py", LinkCheck);
    WriteBytes("check_ids.py", IdCheck);
  }
  void TearDown() override {
    Stop(&p_);
    TempDirRemove(&dir_);
  }

  // swsysop as cron runs it, on a fixed day.
  PipedRun Sysop(const std::vector<std::string>& args) {
    return RunSysopPiped(args, FakeTimeEnv("@1992-03-01 12:00:00"));
  }

  // Files the export may have left beside its own: none but these.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path))
      names.insert(e.path().filename().string());
    return names;
  }

  TempDir dir_;
  Program p_;
};

TEST_F(Export, JsonLinesHoldEachAdsFieldsExactly) {
  WriteBytes("Swapola.Dat", AwkwardAds());
  WriteBytes("Swapola.Msg", MessageBytes("01-15-1991", "JOHN SMITH", "Sam", "private matter"));
  mode_t old = umask(027);
  PipedRun run = Sysop({"--export", "json", "ads.jsonl"});
  umask(old);
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("Exporting the ads as json to ads.jsonl\nDone!  No problems to report...\n\n", run.out);
  EXPECT_EQ("", run.err);
  struct stat st {};
  ASSERT_EQ(0, stat("ads.jsonl", &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);

  PipedRun check = Shell(Python() + " check_json.py Swapola.Dat ads.jsonl");
  EXPECT_EQ(0, check.status) << check.out;
  EXPECT_EQ("ok 7\n", check.out);
  const std::string json = ReadBytes("ads.jsonl");
  EXPECT_EQ(std::string::npos, json.find("private matter"));  // messages are never exported
  EXPECT_NE(std::string::npos, json.find("\"item_name\":\"╔══╗ Box ░▒▓█\""));

  // Standard output, by default and as "-", gets the same bytes and no lines of its own.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--export", "json"}, {"--export", "json", "-"}}) {
    PipedRun out = Sysop(args);
    EXPECT_EQ(0, out.status) << out.err;
    EXPECT_EQ(json, out.out);
  }
  EXPECT_EQ((std::set<std::string>{"Swapola.Dat", "Swapola.Msg", "ads.jsonl", "check_json.py",
                                   "check_feed.py", "check_links.py", "check_ids.py"}),
            Names());

  // Through a link the file it leads to is replaced, and the link stays.
  std::filesystem::create_directory("www");
  WriteBytes("www/ads.jsonl", "old");
  std::filesystem::create_symlink("www/ads.jsonl", "link.jsonl");
  EXPECT_EQ(0, Sysop({"--export", "json", "link.jsonl"}).status);
  EXPECT_TRUE(std::filesystem::is_symlink("link.jsonl"));
  EXPECT_EQ(json, ReadBytes("www/ads.jsonl"));
  EXPECT_EQ(1u, Count(ReadBytes("link.jsonl"), "\"record\":7,"));
  std::filesystem::remove_all("www");
  std::filesystem::remove("link.jsonl");

  // Each export, and a failure, reach the system log as the purge's do.
  const std::string log = dir_.path + ".log";
  std::vector<std::string> env = Plus(SyslogEnv(log), FakeTimeEnv("@1992-03-01 12:00:00"));
  EXPECT_EQ(0, RunSysopPiped({"--export", "atom", "-"}, env).status);
  EXPECT_EQ(1, RunSysopPiped({"--export", "html", "no/such/ads.html"}, env).status);
  EXPECT_EQ(
      "swsysop: export of 7 ads as atom to standard output\n"
      "swsysop: no/such/ads.html: cannot write: No such file or directory\n",
      ReadBytes(log));
  std::remove(log.c_str());
}

TEST_F(Export, LargestItemFileExportsEveryAd) {
  std::string items;
  items.reserve(static_cast<size_t>(ItemRecordSize) * MaxRecordCount);
  for (int i = 1; i <= MaxRecordCount; ++i) {
    std::string n = std::to_string(i);
    items += Ad("Caller " + n, (i % 97 == 0 ? "02-30-1991" : "01-15-1991"), "Item \x82 " + n,
                {"line " + n, "\xCD\xCD", "", std::string(1, static_cast<char>(i % 256))});
  }
  WriteBytes("Swapola.Dat", items);
  PipedRun json = Sysop({"--export", "json", "ads.jsonl"});
  ASSERT_EQ(0, json.status) << json.err;
  PipedRun check = Shell(Python() + " check_json.py Swapola.Dat ads.jsonl");
  EXPECT_EQ("ok 32767\n", check.out);
  PipedRun ids = Shell(Python() + " check_ids.py Swapola.Dat ads.jsonl");
  if (ids.out.rfind("skip:", 0) != 0) {
    EXPECT_EQ("ok 32767\n", ids.out);
  }

  PipedRun html = Sysop({"--export", "html", "ads.html", "--title", "Nimbulon BBS"});
  ASSERT_EQ(0, html.status) << html.err;
  const std::string page = ReadBytes("ads.html");
  EXPECT_EQ(static_cast<size_t>(MaxRecordCount), Count(page, "<article "));
  // Newest first: the last record heads the page.
  EXPECT_LT(page.find("<h2>Item é 32767</h2>"), page.find("<h2>Item é 1</h2>"));
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
}

// A sparse item file of 100 GB (or one past 32,767 ads): the export takes
// the ads the door can show, and its memory does not grow with the file.
// The sanitizers' own memory is alike in both runs: the bound is the growth
// over the export of one ad, each program's own peak.
TEST_F(Export, HugeItemFileExportsTheAdsTheDoorShows) {
  const std::string peak = dir_.path + "/peak";
  auto exportJson = [&]() {
    std::remove(peak.c_str());
    PipedRun run = RunSysopPiped({"--export", "json", "ads.jsonl"},
                                 Plus(FakeTimeEnv("@1992-03-01 12:00:00"), PeakMemoryEnv(peak)));
    EXPECT_EQ(0, run.status) << run.err;
    return PeakMemoryKb(peak);
  };
  WriteBytes("Swapola.Dat", Ad("Caller", "01-15-1991", "Bike"));
  const long oneAdKb = exportJson();
  ASSERT_GT(oneAdKb, 0);
  constexpr off_t Size = 100LL * 1024 * 1024 * 1024;
  if (truncate("Swapola.Dat", Size) != 0) GTEST_SKIP() << "no sparse file of 100 GB here";
  const long hugeKb = exportJson();
  EXPECT_GT(hugeKb, 0);
  EXPECT_LT(hugeKb, oneAdKb + 32 * 1024);
  const std::string lines = ReadBytes("ads.jsonl");
  EXPECT_EQ(static_cast<size_t>(MaxRecordCount), Count(lines, "\n"));
  EXPECT_EQ(0u, lines.rfind("{\"record\":1,", 0));
  EXPECT_NE(std::string::npos, lines.find("{\"record\":32767,"));
  EXPECT_EQ(Size, static_cast<off_t>(std::filesystem::file_size("Swapola.Dat")));
}

TEST_F(Export, PagePassesTidyWithEveryFieldEscaped) {
  if (!Have("tidy")) GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  WriteBytes("Swapola.Dat", AwkwardAds());
  PipedRun run = Sysop({"--export", "html", "ads.html", "--title", "Nimbulon <BBS> & \"Friends\""});
  ASSERT_EQ(0, run.status) << run.err;
  // tidy's status: 0 clean, 1 warnings, 2 errors.
  PipedRun tidy = Shell("tidy -e -q ads.html");
  EXPECT_EQ(0, tidy.status) << tidy.out;
  EXPECT_EQ("", tidy.out);
  const std::string page = ReadBytes("ads.html");
  EXPECT_EQ(std::string::npos, page.find("<script>"));
  EXPECT_EQ(std::string::npos, page.find("<b>Eve"));
  EXPECT_NE(std::string::npos,
            page.find("<h1>Nimbulon &lt;BBS&gt; &amp; &quot;Friends&quot;</h1>"));
  EXPECT_NE(std::string::npos, page.find("<time datetime=\"1992-02-29\">1992-02-29</time>"));

  // And with no ads at all, and no name that shows.
  WriteBytes("Swapola.Dat", "");
  ASSERT_EQ(0, Sysop({"--export", "html", "ads.html", "--title", " \t "}).status);
  tidy = Shell("tidy -e -q ads.html");
  EXPECT_EQ(0, tidy.status) << tidy.out;
  EXPECT_NE(std::string::npos, ReadBytes("ads.html").find("no ads"));
  EXPECT_NE(std::string::npos, ReadBytes("ads.html").find("<h1>Swapola</h1>"));
}

TEST_F(Export, PageOpenedInHeadlessChromiumShowsTheAds) {
  const std::string chromium = "/usr/bin/chromium";
  if (access(chromium.c_str(), X_OK) != 0)
    GTEST_SKIP() << "headless Chromium is not installed (Debian package chromium)";
  WriteBytes("Swapola.Dat", AwkwardAds());
  ASSERT_EQ(0, Sysop({"--export", "html", "ads.html", "--title", "Nimbulon BBS"}).status);
  std::filesystem::create_directory("profile");
  std::string command = chromium +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --user-data-dir=" +
                        Quoted(dir_.path + "/profile") + (geteuid() == 0 ? " --no-sandbox" : "") +
                        " --dump-dom " + Quoted("file://" + dir_.path + "/ads.html") +
                        " 2>/dev/null";
  PipedRun dom = Shell(command);
  ASSERT_EQ(0, dom.status) << dom.out;
  // What the browser made of the page: every ad an article, newest first,
  // the code page's letters and boxes as they should read.
  EXPECT_EQ(7u, Count(dom.out, "<article "));
  EXPECT_NE(std::string::npos, dom.out.find("<title>Nimbulon BBS - trading post</title>"));
  size_t last = dom.out.find("<h2>cut short</h2>");
  size_t first = dom.out.find("<h2>Café table \"oak\"</h2>");
  EXPECT_NE(std::string::npos, last);
  EXPECT_NE(std::string::npos, first);
  EXPECT_LT(last, first);
  EXPECT_NE(std::string::npos, dom.out.find("<h2>╔══╗ Box ░▒▓█</h2>"));
  EXPECT_NE(std::string::npos, dom.out.find("By José Üü, "));
  EXPECT_EQ(std::string::npos, dom.out.find("<script>alert"));
}

// The feed's entries as "id<TAB>title<TAB>author" lines, after "ok TITLE".
std::vector<std::string> FeedEntries(const std::string& file, std::string* head) {
  PipedRun check = Shell(Python() + " check_feed.py " + file);
  std::vector<std::string> lines;
  std::istringstream in(check.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(0, check.status) << check.out;
  *head = lines.empty() ? "" : lines[0];
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

TEST_F(Export, AtomFeedOfTheNewestFiftyKeepsIdsAcrossAnErase) {
  std::string items;
  for (int i = 1; i <= 60; ++i)
    items += Ad("Caller " + std::to_string(i), "01-15-1991", "ad " + std::to_string(i));
  items += Ad("", "not a date", "<&>");
  WriteBytes("Swapola.Dat", items);
  ASSERT_EQ(0, Sysop({"--export", "atom", "ads.atom", "--title", "Nimbulon & Co"}).status);
  std::string head;
  std::vector<std::string> before = FeedEntries("ads.atom", &head);
  if (head.rfind("skip:", 0) == 0) GTEST_SKIP() << head;
  EXPECT_EQ("ok Nimbulon & Co", head);
  ASSERT_EQ(50u, before.size());
  EXPECT_NE(std::string::npos, before[0].find("\t<&>\t(unknown)"));
  EXPECT_NE(std::string::npos, before[1].find("\tad 60\tCaller 60"));
  EXPECT_NE(std::string::npos, before[49].find("\tad 12\tCaller 12"));
  std::set<std::string> ids;
  for (const std::string& e : before) ids.insert(e.substr(0, e.find('\t')));
  EXPECT_EQ(50u, ids.size());

  // The SysOp erases record 20; the ads after it move up a record.
  StartSysop(&p_, dir_.path, {}, FakeTimeEnv("+0 x10"));
  ASSERT_TRUE(WaitConsole(&p_, "Swapola v2.2 - SysOp Editor Program"));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  SendConsole(&p_, "b\r");
  ASSERT_TRUE(WaitConsole(&p_, "[Max = 61 ]"));
  SendConsole(&p_, "20\r");
  ASSERT_TRUE(WaitConsole(&p_, "(Y/N)? "));
  SendConsole(&p_, "Y\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  SendConsole(&p_, "\x1b");
  ASSERT_TRUE(WaitExit(&p_));

  ASSERT_EQ(0, Sysop({"--export", "atom", "ads.atom", "--title", "Nimbulon & Co"}).status);
  std::vector<std::string> after = FeedEntries("ads.atom", &head);
  ASSERT_EQ(50u, after.size());
  // The same ads keep their ids; one older ad comes in for the erased one.
  for (size_t i = 0; i <= 40; ++i) EXPECT_EQ(before[i], after[i]);
  for (size_t i = 41; i < 49; ++i) EXPECT_EQ(before[i + 1], after[i]);
  EXPECT_NE(std::string::npos, after[49].find("\tad 11\t"));
}

TEST_F(Export, IdsAreTheDocumentedHashOfEachAdsBytes) {
  // Copies of two ads (of John Smith's three, of the lamp two), and a last
  // record cut short.
  const std::string lamp = Ad("Jane Doe", "02-29-1991", "Lamp");
  const std::string table =
      Ad("JOHN SMITH", "01-15-1991", "Caf\x82 table \"oak\"", {"Fine \\ sturdy", "", "$20"});
  WriteBytes("Swapola.Dat", lamp + table + lamp + AwkwardAds());
  ASSERT_EQ(0, Sysop({"--export", "json", "ads.jsonl"}).status);
  PipedRun ids = Shell(Python() + " check_ids.py Swapola.Dat ads.jsonl");
  if (ids.out.rfind("skip:", 0) == 0) GTEST_SKIP() << ids.out;
  EXPECT_EQ(0, ids.status) << ids.out;
  EXPECT_EQ("ok 10\n", ids.out);
}

TEST_F(Export, MissingItemFileIsABoardWithoutAds) {
  // No ad posted yet, or the door deleted the file with the last ad erased;
  // or a link to a shared item file that is gone for the same reason.
  for (bool link : {false, true}) {
    SCOPED_TRACE(link);
    if (link) std::filesystem::create_symlink("shared/Swapola.Dat", "Swapola.Dat");
    PipedRun json = Sysop({"--export", "json"});
    EXPECT_EQ(0, json.status) << json.err;
    EXPECT_EQ("", json.out);
    EXPECT_EQ("", json.err);
    PipedRun page = Sysop({"--export", "html", "ads.html", "--url", "https://x.org/ads"});
    EXPECT_EQ(0, page.status) << page.err;
    EXPECT_EQ("", page.err);
    EXPECT_NE(std::string::npos,
              ReadBytes("ads.html").find("<p>There are no ads at the moment.</p>"));
    ASSERT_EQ(0, Sysop({"--export", "atom", "ads.atom", "--url", "https://x.org/ads"}).status);
    std::string head;
    std::vector<std::string> entries = FeedEntries("ads.atom", &head);
    if (head.rfind("skip:", 0) != 0) {
      EXPECT_EQ("ok Swapola", head);
      EXPECT_TRUE(entries.empty());
    }
    if (Have("tidy")) {
      EXPECT_EQ(0, Shell("tidy -e -q ads.html").status);
    }
    // Nothing was made in the item file's place.
    EXPECT_EQ(link, std::filesystem::is_symlink("Swapola.Dat"));
    EXPECT_FALSE(FileThere("Swapola.Dat"));
  }
}

TEST_F(Export, PageAndFeedLinkEachOtherAndEachEntryItsAd) {
  std::string items;
  for (int i = 1; i <= 60; ++i)
    items += Ad("Caller " + std::to_string(i), "01-15-1991", "ad " + std::to_string(i));
  WriteBytes("Swapola.Dat", items);
  const std::vector<std::string> site = {"--url", "https://bbs.example.org/ads/", "--title",
                                         "Nimbulon BBS"};
  std::vector<std::string> page = {"--export", "html", "ads.html", "--call",
                                   "telnet://bbs.example.org:2323"};
  page.insert(page.end(), site.begin(), site.end());
  std::vector<std::string> feed = {"--export", "atom", "ads.atom"};
  feed.insert(feed.end(), site.begin(), site.end());
  ASSERT_EQ(0, Sysop(page).status);
  ASSERT_EQ(0, Sysop(feed).status);
  PipedRun links = Shell(Python() + " check_links.py ads.html ads.atom");
  if (links.out.rfind("skip:", 0) == 0) GTEST_SKIP() << links.out;
  EXPECT_EQ(0, links.status) << links.out;
  std::string want =
      "page links its feed https://bbs.example.org/ads/ads.atom\n"
      "feed links self application/atom+xml https://bbs.example.org/ads/ads.atom\n"
      "feed links alternate text/html https://bbs.example.org/ads/ads.html\n";
  for (int i = 0; i < 50; ++i) want += "entry to its ad\n";  // the feed's newest 50
  EXPECT_EQ(want, links.out);
  const std::string html = ReadBytes("ads.html");
  EXPECT_NE(std::string::npos, html.find("<a href=\"telnet://bbs.example.org:2323\">"));
  EXPECT_NE(std::string::npos, html.find("<p>Made <time datetime=\"1992-03-01T12:00:"));
  if (Have("tidy")) {
    PipedRun tidy = Shell("tidy -e -q ads.html");
    EXPECT_EQ(0, tidy.status) << tidy.out;
  }

  // The newest 20 only: the page as the feed, newest first; and a page
  // whose name has a blank in it is linked by its name made fit.
  page[2] = "our ads.html";
  page.insert(page.end(), {"--newest", "20"});
  ASSERT_EQ(0, Sysop(page).status);
  const std::string newest = ReadBytes("our ads.html");
  EXPECT_EQ(20u, Count(newest, "<article "));
  EXPECT_LT(newest.find("<h2>ad 60</h2>"), newest.find("<h2>ad 41</h2>"));
  EXPECT_EQ(std::string::npos, newest.find("<h2>ad 40</h2>"));
  EXPECT_NE(std::string::npos, newest.find("the newest 20 of 60 ads, newest first."));
  EXPECT_NE(std::string::npos, newest.find("href=\"https://bbs.example.org/ads/our%20ads.atom\""));
  feed.insert(feed.end(), {"--newest", "5"});
  ASSERT_EQ(0, Sysop(feed).status);
  std::string head;
  EXPECT_EQ(5u, FeedEntries("ads.atom", &head).size());
}

// The lines of the README's nginx example: its location block, whole.
std::string ReadmeNginxLocation() {
  std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
  std::string block;
  for (std::string line; std::getline(in, line);) {
    if (block.empty() && line != "    location /ads/ {") continue;
    block += line.substr(std::min<size_t>(4, line.size())) + "\n";
    if (line == "    }") break;
  }
  return block;
}

// One HTTP/1.0 GET of `path` from 127.0.0.1:`port`: the whole answer.
std::string HttpGet(int port, const std::string& path) {
  int fd = ConnectLoopback(port);
  if (fd < 0) return "";
  std::string ask = "GET " + path + " HTTP/1.0\r\nHost: bbs.example.org\r\n\r\n";
  std::string answer;
  if (write(fd, ask.data(), ask.size()) == static_cast<ssize_t>(ask.size())) {
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
      answer.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

TEST_F(Export, ReadmesNginxLocationServesThePageAtItsFolder) {
  const char* nginx = "/usr/sbin/nginx";
  if (access(nginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (Debian package nginx)";
  std::string location = ReadmeNginxLocation();
  const std::string published = "/var/www/bbs/";
  size_t at = location.find(published);
  ASSERT_NE(std::string::npos, at) << location;
  location.replace(at, published.size(), "\"" + dir_.path + "/www/\"");
  std::filesystem::create_directory("www");
  std::filesystem::create_directory("nginx");
  WriteBytes("Swapola.Dat", AwkwardAds());
  ASSERT_EQ(
      0,
      Sysop({"--export", "html", "www/ads.html", "--url", "http://bbs.example.org/ads/"}).status);
  ASSERT_EQ(
      0,
      Sysop({"--export", "atom", "www/ads.atom", "--url", "http://bbs.example.org/ads/"}).status);
  // An nginx of the test's own on a loopback port, in the foreground, all
  // its files in the test's folder; the README's location as it stands.
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  const std::string d = "\"" + dir_.path + "/nginx/";
  WriteBytes("nginx.conf", "daemon off;\nmaster_process off;\npid " + d + "pid\";\n" +
                               "events { worker_connections 16; }\nhttp {\naccess_log off;\n" +
                               "client_body_temp_path " + d + "\";\nproxy_temp_path " + d +
                               "\";\nfastcgi_temp_path " + d + "\";\nuwsgi_temp_path " + d +
                               "\";\nscgi_temp_path " + d + "\";\nserver {\nlisten 127.0.0.1:" +
                               std::to_string(port) + ";\n" + location + "}\n}\n");
  StartAsHost(&p_, dir_.path,
              {nginx, "-p", dir_.path + "/nginx/", "-c", dir_.path + "/nginx.conf", "-e", "stderr"},
              {}, false);
  const std::string page = HttpGet(port, "/ads/");
  Pump(&p_, 0);
  ASSERT_EQ(0u, page.rfind("HTTP/1.1 200 OK\r\n", 0)) << page << p_.errBytes;
  EXPECT_NE(std::string::npos, page.find("\r\nContent-Type: text/html\r\n")) << page;
  EXPECT_EQ(ReadBytes("www/ads.html"), page.substr(page.find("\r\n\r\n") + 4));
  // The feed the page links, at the address of its link.
  EXPECT_NE(std::string::npos,
            page.find("type=\"application/atom+xml\" title=\"Swapola - the newest ads\" "
                      "href=\"http://bbs.example.org/ads/ads.atom\""));
  const std::string feed = HttpGet(port, "/ads/ads.atom");
  EXPECT_EQ(0u, feed.rfind("HTTP/1.1 200 OK\r\n", 0)) << feed;
  EXPECT_NE(std::string::npos, feed.find("\r\nContent-Type: application/atom+xml\r\n")) << feed;
  EXPECT_EQ(ReadBytes("www/ads.atom"), feed.substr(feed.find("\r\n\r\n") + 4));
  Stop(&p_);
}

TEST_F(Export, FailuresNameTheFileAndLeaveEverythingAsItWas) {
  WriteBytes("Swapola.Dat", AwkwardAds());
  struct Row {
    std::vector<std::string> args;
    const char* says;
  } rows[] = {
      {{"--export"}, "json, html or atom"},
      {{"--export", "xml", "ads.xml"}, "unknown export format"},
      {{"--export", "html"}, "needs a file"},
      {{"--title", "BBS", "--export", "atom"}, "needs a file"},
      {{"--export", "json", "--title"}, "--title needs"},
      {{"--export", "json", "a", "b"}, "unexpected \"b\""},
      {{"--export", "json", "--export", "html"}, "twice"},
      {{"--export", "json", "SWAPOLA.MSG"}, "a file of the door"},
      {{"--export", "html", "Swapola.$$$"}, "a file of the door"},
      {{"--export", "json", "no/such/dir/ads.jsonl"},
       "no/such/dir/ads.jsonl: cannot write: No such"},
      {{"--export", "json", "--url", "https://x.org/"}, "--url is for the page and the feed"},
      {{"--export", "atom", "ads.atom", "--url", "javascript:alert(1)"}, "a web folder"},
      {{"--export", "atom", "ads.atom", "--url", "https://x.org/a b/"}, "a web folder"},
      {{"--export", "atom", "ads.atom", "--url", "https://x.org/?q"}, "a web folder"},
      {{"--export", "html", "-", "--url", "https://x.org/"}, "--url needs FILE, not -"},
      {{"--export", "atom", "ads.atom", "--call", "telnet://x.org"}, "--call is for the page"},
      {{"--export", "html", "ads.html", "--call", "javascript:alert(1)"}, "telnet://bbs."},
      {{"--export", "html", "ads.html", "--call", "telnet://x.org/\"><b>"}, "telnet://bbs."},
      {{"--export", "html", "ads.html", "--newest", "0"}, "--newest 0: a number of ads, from 1"},
      {{"--export", "html", "ads.html", "--newest=ten"}, "--newest ten: a number"},
      {{"--export", "html", "ads.html", "--newest"}, "--newest needs a number"},
      {{"--export", "html", "ads.html", "--url=https://x.org/", "--url", "https://y.org/"},
       "--url given twice"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.says);
    PipedRun run = Sysop(r.args);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.err.find(r.says)) << run.err;
  }
  // A directory in the way: the new page is not put in place, and nothing of it stays.
  std::filesystem::create_directory("ads.html");
  PipedRun blocked = Sysop({"--export", "html", "ads.html"});
  EXPECT_EQ(1, blocked.status);
  EXPECT_NE(std::string::npos, blocked.err.find("ads.html: Is a directory")) << blocked.err;
  // A pipe (as a device such as /dev/null) is never swapped for a plain file,
  // named itself or through a link.
  // A circle of links is no place for it either.
  ASSERT_EQ(0, mkfifo("ads.pipe", 0644));
  std::filesystem::create_symlink("ads.pipe", "ads.link");
  std::filesystem::create_symlink("ads.loop2", "ads.loop1");
  std::filesystem::create_symlink("ads.loop1", "ads.loop2");
  struct Special {
    const char* name;
    const char* says;
  } specials[] = {{"ads.pipe", "Is a named pipe"},
                  {"ads.link", "Is a named pipe"},
                  {"ads.loop1", "Too many levels of symbolic links"}};
  for (const Special& sp : specials) {
    SCOPED_TRACE(sp.name);
    PipedRun special = Sysop({"--export", "json", sp.name});
    EXPECT_EQ(1, special.status);
    EXPECT_NE(std::string::npos, special.err.find(std::string(sp.name) + ": " + sp.says))
        << special.err;
  }
  EXPECT_TRUE(std::filesystem::is_fifo("ads.pipe"));
  for (const char* link : {"ads.link", "ads.loop1", "ads.loop2"})
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
  // A full standard output is a failure too.
  EXPECT_EQ(1, Shell(Quoted(SWSYSOP_BIN) + " --export json - >/dev/full").status);

  EXPECT_EQ(AwkwardAds(), ReadBytes("Swapola.Dat"));
  EXPECT_EQ((std::set<std::string>{"Swapola.Dat", "ads.html", "ads.pipe", "ads.link", "ads.loop1",
                                   "ads.loop2", "check_json.py", "check_feed.py", "check_links.py",
                                   "check_ids.py"}),
            Names());
}

TEST_F(Export, StoppedExportLeavesNothingOfItselfBehind) {
  WriteBytes("Swapola.Dat", AwkwardAds());
  WriteBytes("ads.jsonl", "the page of the last run\n");
  // A change to the item file in progress holds its lock, so the export waits
  // with its hidden file made.
  int lock = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(0, flock(lock, LOCK_EX));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      execl(SWSYSOP_BIN, "swsysop", "--export", "json", "ads.jsonl", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string hidden = ".ads.jsonl.swsysop-" + std::to_string(pid);
    for (int waited = 0; waited < 5000 && !FileThere(hidden); waited += 10) usleep(10000);
    EXPECT_TRUE(FileThere(hidden));
    usleep(50000);  // well into the wait for the lock
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(FileThere(hidden));
  }
  flock(lock, LOCK_UN);
  close(lock);
  EXPECT_EQ("the page of the last run\n", ReadBytes("ads.jsonl"));
  EXPECT_EQ(0, Sysop({"--export", "json", "ads.jsonl"}).status);
  EXPECT_EQ(7u, Count(ReadBytes("ads.jsonl"), "\n"));
}

TEST_F(Export, ExportsWhileADoorPostsLeaveBothFilesWhole) {
  constexpr int Ads = 3000;
  std::string items;
  for (int i = 1; i <= Ads; ++i) items += Ad("Caller", "01-15-1991", "ad " + std::to_string(i));
  WriteBytes("Swapola.Dat", items);
  // Exports one after another until told to stop; every one must succeed.
  std::string loop = "n=0; while [ ! -e stop ]; do " + Quoted(SWSYSOP_BIN) +
                     " --export json ads.jsonl >/dev/null || exit 1; n=$((n+1)); done; echo $n";
  FILE* exports = popen(loop.c_str(), "r");
  ASSERT_NE(nullptr, exports);

  WriteDoorSetup(dir_.path, Visit());
  StartDoor(&p_, dir_.path, FakeTimeEnv("@1991-01-15 12:00:00 x10"));
  ASSERT_TRUE(WaitCaller(&p_, PressEnter));
  SendCaller(&p_, "\r");
  std::set<size_t> seen;  // line counts of the pages a reader met
  auto readPage = [&] {
    std::string page = ReadBytes("ads.jsonl");
    if (page.empty()) return;
    EXPECT_EQ('\n', page.back());
    size_t lines = Count(page, "\n");
    EXPECT_GE(lines, static_cast<size_t>(Ads));
    EXPECT_LE(lines, static_cast<size_t>(Ads + 3));
    seen.insert(lines);
  };
  for (int post = 1; post <= 3; ++post) {
    ASSERT_TRUE(WaitCaller(&p_, MenuFooter));
    SendCaller(&p_, "p");
    ASSERT_TRUE(WaitCaller(&p_, "Name of Item [58]: "));
    SendCaller(&p_, "posted " + std::to_string(post) + "\r");
    ASSERT_TRUE(WaitCaller(&p_, " 1: "));
    SendCaller(&p_, "while the export runs\r\r\r\r");
    ASSERT_TRUE(WaitCaller(&p_, "Is this what you want saved (Y/n)? "));
    SendCaller(&p_, "\r");
    for (int i = 0; i < 10; ++i) {
      Pump(&p_, 20);
      readPage();
    }
  }
  ASSERT_TRUE(WaitCaller(&p_, MenuFooter));
  SendCaller(&p_, "q");
  ASSERT_TRUE(WaitExit(&p_));
  EXPECT_EQ(0, p_.exitStatus);
  // One more export after the last post, then the loop ends.
  PipedRun last = Sysop({"--export", "json", "final.jsonl"});
  EXPECT_EQ(0, last.status) << last.err;
  WriteBytes("stop", "");
  char buf[64] = {};
  size_t got = fread(buf, 1, sizeof buf - 1, exports);
  int status = pclose(exports);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << buf;
  EXPECT_GT(std::atoi(std::string(buf, got).c_str()), 0);

  const std::string after = ReadBytes("Swapola.Dat");
  ASSERT_EQ(static_cast<size_t>(ItemRecordSize) * (Ads + 3), after.size());
  EXPECT_EQ(items, after.substr(0, items.size()));
  EXPECT_EQ(ItemBytes("John Smith", "01-15-1991", "posted 3", {"while the export runs"}),
            after.substr(after.size() - ItemRecordSize));
  PipedRun check = Shell(Python() + " check_json.py Swapola.Dat final.jsonl");
  EXPECT_EQ("ok 3003\n", check.out);
  readPage();
  EXPECT_FALSE(seen.empty());
  for (const std::string& name : Names()) EXPECT_EQ(std::string::npos, name.find(".swsysop-"));
}

}  // namespace
