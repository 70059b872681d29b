#include "sysop/export.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/records.h"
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

std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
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
  o->hiddenPath = DirName(o->realPath) + "." + BaseName(o->realPath) + ".swsysop-" +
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
// opened here whole. Returns the count of ads to export: no more than the
// door shows, whatever the file's length (a sparse file of 100 GB).
int OpenAds(DataFile* f, Output* o) {
  std::string path = DataFilePath(ItemFileName);
  std::string err;
  // As for the purge: a run in the wrong directory says so, rather than
  // publishing an empty board.
  if (!DosPlainFile(path, &err)) Fail(o, err);
  if (!DataFileOpenRead(f, ItemFileName, ItemRecordSize, &err)) Fail(o, err);
  return std::min(DataFileCount(*f), MaxRecordCount);
}

bool IsOwnFile(const std::string& path) {
  std::string base = Folded(BaseName(DosLinkTarget(path)));
  for (const char* name : {ItemFileName, MessageFileName, ScratchFileName, PurgeFileName})
    if (base == Folded(name)) return true;
  return false;
}

}  // namespace

bool IsExportCommandLine(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--export") return true;
  return false;
}

bool ParseExportCommand(const std::vector<std::string>& args, ExportCommand* c, std::string* err) {
  bool haveFormat = false, haveFile = false, haveTitle = false;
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
    } else if (a == "--title" || a.rfind("--title=", 0) == 0) {
      if (haveTitle || (a == "--title" && i + 1 >= args.size())) {
        *err = haveTitle ? "--title given twice" : "--title needs the BBS's name";
        return false;
      }
      c->title = a == "--title" ? args[++i] : a.substr(8);
      haveTitle = true;
    } else {
      *err = "unexpected \"" + a + "\" (see swsysop --help)";
      return false;
    }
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
  const int count = OpenAds(&items, &out);
  int exported = count;
  // The ads are read a stretch at a time into one buffer, so that memory
  // does not grow with the file, and ids are counted over every ad in order,
  // while a stretch's hashes are still in the processor's cache.
  constexpr int Stretch = DataFileReadBlock / ItemRecordSize;
  std::vector<ItemRecord> ads(Stretch);
  auto read = [&](int first, int last) {
    if (!DataFileReadRecords(items, first, last - first + 1, ads.data(), &err)) Fail(&out, err);
  };
  AdIdCounter counter;
  AdIdCounterReserve(&counter, static_cast<size_t>(count));
  std::vector<AdId> ids(static_cast<size_t>(count));
  auto countIds = [&](int first, int last) {
    NextAdIds(&counter, ads.data(), static_cast<size_t>(last - first + 1), ids.data() + first - 1);
  };
  auto countAllIds = [&]() {
    for (int first = 1; first <= count; first += Stretch) {
      int last = std::min(count, first + Stretch - 1);
      read(first, last);
      countIds(first, last);
    }
  };
  switch (c.format) {
    case ExportFormat::Json:
      for (int first = 1; first <= count; first += Stretch) {
        int last = std::min(count, first + Stretch - 1);
        read(first, last);
        countIds(first, last);
        for (int n = first; n <= last; ++n)
          Added(&out,
                PutJsonLine(ads[static_cast<size_t>(n - first)], n, ids[static_cast<size_t>(n - 1)],
                            Room(out)),
                c.file);
      }
      break;
    case ExportFormat::Html: {
      // Ads are appended, so the last record is the newest: the page is
      // written from the end once the ids are counted from the start.
      countAllIds();
      std::string text;
      AppendHtmlStart(c.title, count, &text);
      AddText(&out, text, c.file);
      for (int last = count; last >= 1; last -= Stretch) {
        int first = std::max(1, last - Stretch + 1);
        read(first, last);
        for (int n = last; n >= first; --n)
          Added(&out,
                PutHtmlAd(ads[static_cast<size_t>(n - first)], ids[static_cast<size_t>(n - 1)],
                          Room(out)),
                c.file);
      }
      text.clear();
      AppendHtmlEnd(count, &text);
      AddText(&out, text, c.file);
      break;
    }
    case ExportFormat::Atom: {
      // Every ad counts for the ids; the newest are in the feed.
      countAllIds();
      int first = std::max(1, count - AtomFeedAds + 1);
      if (count > 0) read(first, count);
      std::vector<FeedAd> newest;
      for (int n = count; n >= first; --n)
        newest.push_back({&ads[static_cast<size_t>(n - first)], ids[static_cast<size_t>(n - 1)]});
      exported = static_cast<int>(newest.size());
      std::string feed;
      AppendAtomFeed(c.title, newest, ClockDate(), &feed);
      AddText(&out, feed, c.file);
      break;
    }
  }
  DataFileClose(&items);
  OutputFinish(&out, c.file);
  LogInfo("export of " + std::to_string(exported) + " ads as " + FormatName(c.format) + " to " +
          (toFile ? c.file : std::string("standard output")));
  if (toFile) {
    std::printf("Done!  No problems to report...\n\n");
  }
  SysopEnd(0);
}
