#include "sysop/export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/data_file.h"
#include "common/numbers.h"
#include "common/records.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/log.h"
#include "sysop/console.h"
#include "sysop/export_format.h"
#include "sysop/export_output.h"

namespace {

const char* FormatName(ExportFormat f) {
  switch (f) {
    case ExportFormat::Html:
      return "html";
    case ExportFormat::Atom:
      return "atom";
    case ExportFormat::Json:
      break;
  }
  return "json";
}

// Opens the item file as the listings read it: a count taken behind any
// append in flight, and a rewrite that replaces the file leaves the version
// opened here whole. Takes no more ads than the door shows, whatever the
// file's length (a sparse file of 100 GB): at most 12 MB, mapped from the
// system's cache, so that the ads are read once however often they are gone
// over.
void OpenAds(DataFile* f, DataFileRecords* held, ExportOutput* o) {
  std::string path = DataFilePath(ItemFileName);
  std::string err;
  bool missing = false;
  // What is there and no plain file is named for what it is. Nothing there
  // is a board without ads: none posted yet, or the last one erased (the
  // door deletes the emptied file), and its page says so.
  if (!DosPlainFileOrNone(path, &missing, &err)) OutputFail(o, err);
  if (missing) return;
  if (!DataFileOpenRead(f, ItemFileName, ItemRecordSize, &err)) OutputFail(o, err);
  DataFileCount(*f);
  if (!DataFileTakeRecords(*f, MaxRecordCount, held, &err)) OutputFail(o, err);
}

bool IsOwnFile(const std::string& path) {
  std::string base = AsciiUpperText(DosBaseOf(DosLinkTarget(path)));
  for (const char* name : {ItemFileName, MessageFileName, ScratchFileName, PurgeFileName})
    if (base == AsciiUpperText(name)) return true;
  return false;
}

// An address for a link: one of `schemes` (in any letter case) and more,
// with nothing that ends an attribute or a link (blanks, quotes, angle
// brackets, control codes).
bool Address(const std::string& text, std::initializer_list<const char*> schemes) {
  bool known = false;
  for (const char* scheme : schemes) {
    size_t n = std::strlen(scheme);
    known |= text.size() > n && AsciiUpperText(text.substr(0, n)) == AsciiUpperText(scheme);
  }
  for (char ch : text) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u <= ' ' || u == 127 || std::strchr("\"'<>\\`", ch) != nullptr) return false;
  }
  return known;
}

// A file's name as it stands in an address: what is not a letter, a digit
// or one of - . _ ~ percent-encoded.
std::string UrlName(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : name) {
    unsigned char u = static_cast<unsigned char>(ch);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
        std::strchr("-._~", ch) != nullptr) {
      out += ch;
    } else {
      out += {'%', hex[u >> 4], hex[u & 0xF]};
    }
  }
  return out;
}

// The page and the feed are published side by side under one name: the
// page's and the feed's addresses are --url's folder and FILE's name, the
// other's with its own ending (ads.html and ads.atom).
bool CheckUrl(ExportCommand* c, std::string* err) {
  if (c->format == ExportFormat::Json) {
    *err = "--url is for the page and the feed (--export html or atom)";
    return false;
  }
  // A query or a fragment would come before the names put after it.
  if (!Address(c->url, {"https://", "http://"}) ||
      c->url.find_first_of("?#") != std::string::npos) {
    *err = "--url " + c->url + ": the address of a web folder (https://HOST/PATH/), " +
           "without blanks, quotes, ? or #";
    return false;
  }
  if (c->file == "-") {
    *err = "--url needs FILE, not -: the page's and the feed's addresses end in its name";
    return false;
  }
  if (c->url.back() != '/') c->url += '/';
  std::string name = DosBaseOf(c->file);
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const bool page = c->format == ExportFormat::Html;
  c->pageUrl = c->url + UrlName(page ? name : stem + ".html");
  c->feedUrl = c->url + UrlName(page ? stem + ".atom" : name);
  return true;
}

}  // namespace

bool IsExportCommandLine(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--export") return true;
  return false;
}

bool ParseExportCommand(const std::vector<std::string>& args, ExportCommand* c, std::string* err) {
  bool haveFormat = false, haveFile = false;
  std::string newest;
  // The options of one value each: --title TEXT or --title=TEXT.
  struct Valued {
    const char* name;
    const char* needs;
    std::string* value;
    bool given = false;
  } valued[] = {
      {"--title", "the BBS's name", &c->title},
      {"--url", "the address of the web folder of the page and the feed", &c->url},
      {"--call", "the BBS's address (telnet://HOST:PORT)", &c->call},
      {"--newest", "a number of ads", &newest},
  };
  const Valued &urlGiven = valued[1], &callGiven = valued[2], &newestGiven = valued[3];
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--export") {
      if (haveFormat || i + 1 >= args.size()) {
        *err = haveFormat ? "--export given twice" : "--export needs json, html or atom";
        return false;
      }
      const std::string& f = args[++i];
      if (f == "json") {
        c->format = ExportFormat::Json;
      } else if (f == "html") {
        c->format = ExportFormat::Html;
      } else if (f == "atom") {
        c->format = ExportFormat::Atom;
      } else {
        *err = "unknown export format \"" + f + "\" (json, html or atom)";
        return false;
      }
      haveFormat = true;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        c->file = args[++i];
        haveFile = true;
      }
      continue;
    }
    Valued* v = nullptr;
    for (Valued& option : valued) {
      std::string name = option.name;
      if (a == name || a.rfind(name + "=", 0) == 0) v = &option;
    }
    if (v == nullptr) {
      *err = "unexpected \"" + a + "\" (see swsysop --help)";
      return false;
    }
    const bool joined = a.size() > std::strlen(v->name);
    if (v->given || (!joined && i + 1 >= args.size())) {
      *err = std::string(v->name) + (v->given ? " given twice" : std::string(" needs ") + v->needs);
      return false;
    }
    *v->value = joined ? a.substr(std::strlen(v->name) + 1) : args[++i];
    v->given = true;
  }
  if (!haveFormat) {
    *err = "--export needs json, html or atom";
    return false;
  }
  if (!haveFile && c->format != ExportFormat::Json) {
    *err =
        std::string("--export ") + FormatName(c->format) + " needs a file (- for standard output)";
    return false;
  }
  if (c->file.empty()) {
    *err = "the file to export to is empty";
    return false;
  }
  if (c->file != "-" && IsOwnFile(c->file)) {
    *err = c->file + ": is a file of the door; export to another name";
    return false;
  }
  if (newestGiven.given && (!WholeNumberText(newest, &c->newest) || c->newest < 1)) {
    *err = "--newest " + newest + ": a number of ads, from 1";
    return false;
  }
  if (urlGiven.given && !CheckUrl(c, err)) return false;
  if (callGiven.given) {
    if (c->format != ExportFormat::Html) {
      *err = "--call is for the page (--export html)";
      return false;
    }
    if (!Address(c->call, {"telnet://", "ssh://", "rlogin://", "https://", "http://"})) {
      *err = "--call " + c->call +
             ": an address such as telnet://bbs.example.org:23 (telnet, ssh, " +
             "rlogin, https or http), without blanks or quotes";
      return false;
    }
  }
  c->title = CleanUtf8(c->title);
  // A page and a feed need a name to show.
  if (c->title.find_first_not_of(' ') == std::string::npos) c->title = "Swapola";
  return true;
}

void ExportMain(const std::vector<std::string>& args) {
  ExportCommand c;
  std::string err;
  if (!ParseExportCommand(args, &c, &err)) SysopFail(err);
  const bool toFile = c.file != "-";
  const std::string what = std::string("the ads as ") + FormatName(c.format);
  if (toFile) {
    std::printf("Exporting %s to %s\n", what.c_str(), c.file.c_str());
    std::fflush(stdout);
  }
  ExportOutput out;
  OutputOpen(&out, c.file);
  DataFile items;
  DataFileRecords held;
  OpenAds(&items, &held, &out);
  const ItemRecord* ads = reinterpret_cast<const ItemRecord*>(held.at);
  const int count = held.count;
  // Every ad counts for the ids, the newest too: copies are told apart by
  // how many came before them.
  const std::vector<AdId> ids = AdIds(ads, static_cast<size_t>(count));
  const int most = c.newest > 0 ? c.newest : c.format == ExportFormat::Atom ? AtomFeedAds : count;
  // Ads are appended, so the last records are the newest.
  const int shown = std::min(count, most);
  const int oldest = count - shown + 1;
  switch (c.format) {
    case ExportFormat::Json:
      for (int n = oldest; n <= count; ++n)
        OutputAdded(&out,
                    PutJsonLine(ads[n - 1], n, ids[static_cast<size_t>(n - 1)], OutputRoom(out)));
      break;
    case ExportFormat::Html: {
      PageHead head{c.title, count, shown, ClockIsoTime(), c.feedUrl, c.call};
      std::string text;
      AppendHtmlStart(head, &text);
      OutputText(&out, text);
      for (int n = count; n >= oldest; --n)
        OutputAdded(&out, PutHtmlAd(ads[n - 1], ids[static_cast<size_t>(n - 1)], OutputRoom(out)));
      text.clear();
      AppendHtmlEnd(shown, &text);
      OutputText(&out, text);
      break;
    }
    case ExportFormat::Atom: {
      std::vector<FeedAd> newest;
      for (int n = count; n >= oldest; --n)
        newest.push_back({&ads[n - 1], ids[static_cast<size_t>(n - 1)]});
      std::string feed;
      AppendAtomFeed({c.title, c.feedUrl, c.pageUrl}, newest, ClockDate(), &feed);
      OutputText(&out, feed);
      break;
    }
  }
  // A file cut short under the export leaves its old page in place.
  if (!DataFileDropRecords(items, &held, &err)) OutputFail(&out, err);
  DataFileClose(&items);
  OutputFinish(&out);
  LogInfo("export of " + std::to_string(shown) + " ads as " + FormatName(c.format) + " to " +
          (toFile ? c.file : std::string("standard output")));
  if (toFile) {
    std::printf("Done!  No problems to report...\n\n");
  }
  SysopEnd(ExitOrderly);
}
