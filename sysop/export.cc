#include "sysop/export.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "common/data_file.h"
#include "common/numbers.h"
#include "common/records.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/log.h"
#include "sysop/console.h"
#include "sysop/export_format.h"

namespace {

// Output goes out in pieces of about this size: the page of 32,767 ads is
// never held whole, and a small piece is few fresh pages of memory, each of
// which costs more than a write.
constexpr size_t WriteChunk = 64 * 1024;
// Ads are written straight into the piece being filled, which has room for
// one more past its size.
constexpr size_t PieceRoom = WriteChunk + AdTextRoom;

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

// Where the export goes: standard output, or a hidden file beside the real
// file (through any link) that replaces it in one step once it is complete,
// so a web server serves the old page or the new one, never half of one.
struct Output {
  bool toStdout = true;
  std::string realPath;
  std::string hiddenPath;
  int fd = -1;
  int64_t written = 0;
  // Left unset: every byte is written before it goes out.
  std::unique_ptr<char[]> piece{new char[PieceRoom]};
  size_t pending = 0;  ///< bytes of the piece not yet written
};

void Discard(Output* o) {
  if (o->fd >= 0) DosClose(o->fd);
  o->fd = -1;
  if (!o->hiddenPath.empty()) DosDelete(o->hiddenPath, nullptr);
  o->hiddenPath.clear();
  DosDeleteOnSignal("");
}

[[noreturn]] void Fail(Output* o, const std::string& why) {
  Discard(o);
  SysopFail(why);
}

void OutputOpen(Output* o, const std::string& file) {
  if (file == "-") return;
  o->toStdout = false;
  // The page replaces the file by renaming: a device in its place (run as
  // root, "/dev/null") would be swapped for a plain file, and a link another
  // user planted would hand them the file it leads to, ours to replace.
  std::string err;
  if (!DosReplaceTarget(file, &o->realPath, &err)) Fail(o, err);
  // One name per run: two exports at once each finish their own file.
  o->hiddenPath = DosDirOf(o->realPath) + "." + DosBaseOf(o->realPath) + ".swsysop-" +
                  std::to_string(static_cast<long>(getpid()));
  DosDelete(o->hiddenPath, nullptr);  // left by a run killed with the same number
  // A run stopped from outside (a time limit of cron's, Ctrl-C) leaves
  // nothing of itself behind either.
  DosDeleteOnSignal(o->hiddenPath);
  o->fd = DosCreateNewWithMode(o->hiddenPath, 0644, &err);
  if (o->fd < 0) {
    // The reason without the hidden name, which the SysOp never gave.
    std::string reason =
        err.rfind(o->hiddenPath + ": ", 0) == 0 ? err.substr(o->hiddenPath.size() + 2) : err;
    o->hiddenPath.clear();
    Fail(o, file + ": cannot write: " + reason);
  }
}

void Write(Output* o, const char* bytes, size_t n, const std::string& file) {
  if (n == 0) return;
  if (o->toStdout) {
    if (std::fwrite(bytes, 1, n, stdout) != n)
      Fail(o, std::string("standard output: ") + std::strerror(errno));
  } else {
    std::string err;
    if (!DosWriteAt(o->fd, o->written, bytes, static_cast<int64_t>(n), &err))
      Fail(o, file + ": " + err);
  }
  o->written += static_cast<int64_t>(n);
}

void Flush(Output* o, const std::string& file) {
  Write(o, o->piece.get(), o->pending, file);
  o->pending = 0;
}

// Where the next ad is written: room for AdTextRoom bytes.
char* Room(const Output& o) { return o.piece.get() + o.pending; }

// Takes what was written at Room() up to `end`, and flushes once that makes a
// piece's worth.
void Added(Output* o, const char* end, const std::string& file) {
  o->pending = static_cast<size_t>(end - o->piece.get());
  if (o->pending >= WriteChunk) Flush(o, file);
}

// Text made elsewhere (the page's start and end, the feed), of any length.
void AddText(Output* o, const std::string& text, const std::string& file) {
  if (o->pending + text.size() > PieceRoom) Flush(o, file);
  if (text.size() > PieceRoom) {
    Write(o, text.data(), text.size(), file);
    return;
  }
  std::memcpy(Room(*o), text.data(), text.size());
  Added(o, Room(*o) + text.size(), file);
}

void OutputFinish(Output* o, const std::string& file) {
  Flush(o, file);
  if (o->toStdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      Fail(o, std::string("standard output: ") + std::strerror(errno));
    return;
  }
  // No sync: after a power cut the next run writes the page again; what
  // matters is that no reader ever sees a part of it.
  DosClose(o->fd);
  o->fd = -1;
  std::string err;
  if (!DosReplace(o->hiddenPath, o->realPath, &err)) Fail(o, file + ": " + err);
  o->hiddenPath.clear();
  DosDeleteOnSignal("");
}

// Opens the item file as the listings read it: a count taken behind any
// append in flight, and a rewrite that replaces the file leaves the version
// opened here whole. Takes no more ads than the door shows, whatever the
// file's length (a sparse file of 100 GB): at most 12 MB, mapped from the
// system's cache, so that the ads are read once however often they are gone
// over.
void OpenAds(DataFile* f, DataFileRecords* held, Output* o) {
  std::string path = DataFilePath(ItemFileName);
  std::string err;
  bool missing = false;
  // What is there and no plain file is named for what it is. Nothing there
  // is a board without ads: none posted yet, or the last one erased (the
  // door deletes the emptied file), and its page says so.
  if (!DosPlainFileOrNone(path, &missing, &err)) Fail(o, err);
  if (missing) return;
  if (!DataFileOpenRead(f, ItemFileName, ItemRecordSize, &err)) Fail(o, err);
  DataFileCount(*f);
  if (!DataFileTakeRecords(*f, MaxRecordCount, held, &err)) Fail(o, err);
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
  Output out;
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
        Added(&out, PutJsonLine(ads[n - 1], n, ids[static_cast<size_t>(n - 1)], Room(out)), c.file);
      break;
    case ExportFormat::Html: {
      PageHead head{c.title, count, shown, ClockIsoTime(), c.feedUrl, c.call};
      std::string text;
      AppendHtmlStart(head, &text);
      AddText(&out, text, c.file);
      for (int n = count; n >= oldest; --n)
        Added(&out, PutHtmlAd(ads[n - 1], ids[static_cast<size_t>(n - 1)], Room(out)), c.file);
      text.clear();
      AppendHtmlEnd(shown, &text);
      AddText(&out, text, c.file);
      break;
    }
    case ExportFormat::Atom: {
      std::vector<FeedAd> newest;
      for (int n = count; n >= oldest; --n)
        newest.push_back({&ads[n - 1], ids[static_cast<size_t>(n - 1)]});
      std::string feed;
      AppendAtomFeed({c.title, c.feedUrl, c.pageUrl}, newest, ClockDate(), &feed);
      AddText(&out, feed, c.file);
      break;
    }
  }
  // A file cut short under the export leaves its old page in place.
  if (!DataFileDropRecords(items, &held, &err)) Fail(&out, err);
  DataFileClose(&items);
  OutputFinish(&out, c.file);
  LogInfo("export of " + std::to_string(shown) + " ads as " + FormatName(c.format) + " to " +
          (toFile ? c.file : std::string("standard output")));
  if (toFile) {
    std::printf("Done!  No problems to report...\n\n");
  }
  SysopEnd(ExitOrderly);
}
