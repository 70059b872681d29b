#include "common/data_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "common/file_names.h"
#include "common/numbers.h"
#include "platform/dos.h"
#include "platform/file_map.h"

namespace {

// Added records are written in pieces of about this size, not one by one.
constexpr size_t RewriteChunk = 64 * 1024;

std::string NoRecord(const std::string& path, int n) {
  return path + ": no record " + std::to_string(n);
}

// The file a data file's name leads to, through any links: nodes in several
// directories may share one file that way.
std::string RealPath(const std::string& path) { return DosLinkTarget(DataFilePath(path)); }

// The one lock of a data file: the directory that holds the real file, which
// stays the same while a rewrite renames a new version into place, and is the
// same for every node that reaches the file, by a link or not.
int LockDirectory(const std::string& dir, bool exclusive, std::string* err) {
  int fd = DosOpenDir(dir, err);
  if (fd < 0) return -1;
  if (!DosLock(fd, exclusive)) {
    int error = errno;
    if (err) *err = (dir.empty() ? std::string(".") : dir) + ": cannot lock: " + strerror(error);
    DosClose(fd);
    return -1;
  }
  return fd;
}

void UnlockDirectory(int fd) {
  if (fd < 0) return;
  DosUnlock(fd);
  DosClose(fd);
}

// Exclusive locks this process holds now: a count taken inside one must not
// wait for a shared lock behind its own.
int ExclusiveHeld = 0;

int LockExclusive(const std::string& dir, std::string* err) {
  int fd = LockDirectory(dir, true, err);
  if (fd >= 0) ++ExclusiveHeld;
  return fd;
}

void UnlockExclusive(int fd) {
  if (fd < 0) return;
  --ExclusiveHeld;
  UnlockDirectory(fd);
}

// What was read ahead may belong to another file now.
void ForgetBlock(const DataFile& f) {
  f.length = -1;
  f.block.clear();
  f.blockAt = 0;
}

int CountOfLength(const DataFile& f, int64_t length) {
  if (length <= 0 || f.recordSize <= 0) return 0;
  // A fragment of half a record or more counts as one; halves to even.
  // Worked in whole numbers: every record read asks again.
  int64_t count = length / f.recordSize, rest = length % f.recordSize;
  if (2 * rest > f.recordSize || (2 * rest == f.recordSize && count % 2 == 1)) ++count;
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

int CountUnlocked(const DataFile& f) {
  if (f.fd < 0 || f.recordSize <= 0) return 0;
  f.length = DosLength(f.fd);
  // Records below the new count are the same bytes, but the block may hold
  // the start of a record that was still being appended.
  f.block.clear();
  return CountOfLength(f, f.length);
}

// Points `f` at the file now on disk under its name: a rewrite may have put a
// new version in place since `f` was opened, and what goes into the old one is lost.
bool Reopen(DataFile* f, std::string* err) {
  std::string path = DataFilePath(f->path);
  int fd = DosOpen(path, true, err);
  if (fd < 0) return false;
  DosClose(f->fd);
  f->fd = fd;
  f->path = path;
  ForgetBlock(*f);
  return true;
}

// Every change to an open data file: the lock, then the file now on disk.
bool LockAndReopen(DataFile* f, int* lockFd, std::string* err) {
  if (f->fd < 0) {
    if (err) *err = f->path + ": not open";
    return false;
  }
  *lockFd = LockExclusive(DosDirOf(RealPath(f->path)), err);
  if (*lockFd < 0) return false;
  if (Reopen(f, err)) return true;
  UnlockExclusive(*lockFd);
  *lockFd = -1;
  return false;
}

int64_t RecordOffset(const DataFile& f, int n) {
  return static_cast<int64_t>(n - 1) * f.recordSize;
}

bool FlushPending(DataFileRewrite* w, std::string* err) {
  if (w->pending.empty()) return true;
  int64_t offset = static_cast<int64_t>(w->written) * w->source.recordSize -
                   static_cast<int64_t>(w->pending.size());
  std::string reason;
  if (!DosWriteAt(w->targetFd, offset, w->pending.data(), static_cast<int64_t>(w->pending.size()),
                  &reason)) {
    if (err) *err = w->source.path + ": " + reason;
    return false;
  }
  w->pending.clear();
  return true;
}

// The old contents under `keep`: a second name for the real file where the
// file system allows (a link to the link would follow the new version), else a
// copy flushed to the disk.
bool KeepOldContents(const DataFileRewrite& w, const std::string& keep, std::string* err) {
  DosDelete(keep, nullptr);  // left by a crash
  if (DosLink(w.realPath, keep, nullptr)) return true;
  // A copy is as private as the file: a message file of mode 0600 gives no
  // scratch file that others may read.
  int fd = DosCreateNewLike(keep, w.source.fd, err);
  if (fd < 0) return false;
  std::vector<char> buf(RewriteChunk);
  std::string reason;
  bool ok = true;
  for (int64_t offset = 0;;) {
    int64_t got = DosReadAt(w.source.fd, offset, buf.data(), static_cast<int64_t>(buf.size()));
    if (got < 0) {
      reason = strerror(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!DosWriteAt(fd, offset, buf.data(), got, &reason)) {
      ok = false;
      break;
    }
    offset += got;
  }
  if (ok) ok = DosSync(fd, &reason);
  DosClose(fd);
  if (!ok) {
    if (err) *err = keep + ": " + reason;
    DosDelete(keep, nullptr);
  }
  return ok;
}

// Puts the old contents under the bare name `scratch` in the current
// directory, replacing the file of that name only once they are complete.
bool ReplaceScratch(const DataFileRewrite& w, const std::string& scratch, std::string* err) {
  // Named after the data file, so that two rewrites of different files from
  // one directory (each under its own lock) never share it.
  std::string keep = "." + w.source.path + ".old";
  if (!KeepOldContents(w, keep, err)) return false;
  bool ok = DosReplace(keep, DataFilePath(scratch), err);
  // A rename onto another name of the same file does nothing.
  DosDelete(keep, nullptr);
  if (!ok) return false;
  // The scratch name must be on the disk before the data file changes.
  int dirFd = DosOpenDir("", nullptr);
  if (dirFd >= 0) DosSync(dirFd, nullptr);
  DosClose(dirFd);
  return true;
}

}  // namespace

std::string DataFilePath(const std::string& name) { return DosResolve("", name); }

namespace {

// What both opens do first. The opens themselves refuse a link another user
// planted, which would lead us to a file of their choosing, with our rights.
bool StartOpen(DataFile* f, const std::string& name, int recordSize, std::string* path,
               std::string* err) {
  DataFileClose(f);
  if (recordSize <= 0) {
    if (err) *err = name + ": bad record size";
    return false;
  }
  *path = DataFilePath(name);
  return true;
}

}  // namespace

bool DataFileOpen(DataFile* f, const std::string& name, int recordSize, std::string* err) {
  std::string path;
  if (!StartOpen(f, name, recordSize, &path, err)) return false;
  int fd = DosOpen(path, true, err);
  if (fd < 0) return false;
  f->fd = fd;
  f->path = path;
  f->recordSize = recordSize;
  return true;
}

bool DataFileOpenRead(DataFile* f, const std::string& name, int recordSize, std::string* err) {
  std::string path;
  if (!StartOpen(f, name, recordSize, &path, err)) return false;
  bool refused = false;
  std::string reason;
  int fd = DosOpenReadCreate(path, &refused, &reason);
  if (fd < 0 && !refused) {
    if (err) *err = reason;
    return false;
  }
  // A missing file that may not be made holds no records: it stays closed and
  // counts 0, as the empty file would.
  f->fd = fd;
  f->path = path;
  f->recordSize = recordSize;
  return true;
}

void DataFileClose(DataFile* f) {
  DosClose(f->fd);
  f->fd = -1;
  ForgetBlock(*f);
}

int DataFileCount(const DataFile& f) {
  if (ExclusiveHeld > 0) return CountUnlocked(f);
  // Behind any append in flight, so that a record half written is never counted;
  // records below the count stay whole, and a rewrite replaces the file whole.
  int lockFd = f.fd < 0 ? -1 : LockDirectory(DosDirOf(RealPath(f.path)), false, nullptr);
  int count = CountUnlocked(f);
  UnlockDirectory(lockFd);
  return count;
}

bool DataFileRead(const DataFile& f, int n, void* buf, std::string* err) {
  if (f.recordSize <= 0) return false;
  int64_t size = f.recordSize;
  // Blanks where nothing was read: the whole record when the read fails.
  auto blankFrom = [&](int64_t have) {
    std::memset(static_cast<char*>(buf) + have, ' ', static_cast<size_t>(size - have));
  };
  if (f.fd < 0) {
    blankFrom(0);
    if (err) *err = f.path + ": not open";
    return false;
  }
  if (f.length < 0) CountUnlocked(f);
  if (n < 1 || n > CountOfLength(f, f.length)) {
    blankFrom(0);
    if (err) *err = NoRecord(f.path, n);
    return false;
  }
  int64_t offset = RecordOffset(f, n);
  int64_t held = static_cast<int64_t>(f.block.size());
  if (offset < f.blockAt || offset + size > f.blockAt + held) {
    // Never past the counted length: beyond it an append may be half done.
    int64_t want = std::min(std::max(DataFileReadBlock, size), f.length - offset);
    f.block.resize(static_cast<size_t>(want));
    int64_t got = DosReadAt(f.fd, offset, f.block.data(), want);
    if (got < 0) {
      blankFrom(0);
      if (err) *err = f.path + ": " + strerror(errno);
      f.block.clear();
      return false;
    }
    f.block.resize(static_cast<size_t>(got));
    f.blockAt = offset;
    held = got;
  }
  // The bytes a short file lacks are blanks.
  int64_t have = std::max<int64_t>(0, std::min(size, f.blockAt + held - offset));
  if (have > 0) std::memcpy(buf, f.block.data() + (offset - f.blockAt), static_cast<size_t>(have));
  if (have < size) blankFrom(have);
  return true;
}

bool DataFileReadRecords(const DataFile& f, int first, int n, void* buf, std::string* err) {
  if (f.recordSize <= 0 || n < 0) return false;
  const int64_t bytes = static_cast<int64_t>(n) * f.recordSize;
  char* to = static_cast<char*>(buf);
  auto blankFrom = [&](int64_t have) {
    std::memset(to + have, ' ', static_cast<size_t>(bytes - have));
  };
  if (f.fd < 0) {
    blankFrom(0);
    if (err) *err = f.path + ": not open";
    return false;
  }
  if (f.length < 0) CountUnlocked(f);
  const int count = CountOfLength(f, f.length);
  if (n == 0) return true;
  if (first < 1 || first > count || n > count - first + 1) {
    blankFrom(0);
    if (err) *err = NoRecord(f.path, first < 1 || first > count ? first : count + 1);
    return false;
  }
  int64_t offset = RecordOffset(f, first);
  // Never past the counted length: beyond it an append may be half done.
  int64_t want = std::min(bytes, f.length - offset);
  int64_t got = DosReadAt(f.fd, offset, to, want);
  if (got < 0) {
    blankFrom(0);
    if (err) *err = f.path + ": " + strerror(errno);
    return false;
  }
  // Our changes never shorten a file in place (a rewrite puts a new one
  // there): only another program does.
  if (got < want) {
    blankFrom(0);
    if (err) *err = f.path + ": cut short by another program while it was read";
    return false;
  }
  // The bytes a short file lacks are blanks.
  if (got < bytes) blankFrom(got);
  return true;
}

bool DataFileTakeRecords(const DataFile& f, int most, DataFileRecords* r, std::string* err) {
  *r = DataFileRecords();
  if (f.recordSize <= 0 || most < 0) return false;
  if (f.fd >= 0 && f.length < 0) CountUnlocked(f);
  r->count = f.fd < 0 ? 0 : std::min(most, CountOfLength(f, f.length));
  const int64_t bytes = static_cast<int64_t>(r->count) * f.recordSize;
  if (bytes == 0) return true;
  // A file that ends in part of a record is read, so that the part it lacks
  // reads as blanks.
  if (bytes <= f.length) r->at = FileMapRead(f.fd, bytes, nullptr);
  if (r->at != nullptr) {
    r->mapped = bytes;
    return true;
  }
  r->copy.resize(static_cast<size_t>(bytes));
  r->at = r->copy.data();
  return DataFileReadRecords(f, 1, r->count, r->copy.data(), err);
}

bool DataFileDropRecords(const DataFile& f, DataFileRecords* r, std::string* err) {
  bool whole = r->mapped == 0 || FileUnmap(r->at, r->mapped);
  *r = DataFileRecords();
  if (!whole && err) *err = f.path + ": cut short by another program while it was read";
  return whole;
}

bool DataFileWrite(DataFile* f, int n, const void* buf, std::string* err) {
  int lockFd = -1;
  if (!LockAndReopen(f, &lockFd, err)) return false;
  bool ok = n >= 1 && n <= DataFileCount(*f) + 1 && n <= MaxRecordCount;
  if (!ok && err) *err = NoRecord(f->path, n);
  int64_t length = ok ? DosLength(f->fd) : -1;
  std::string old(ok ? static_cast<size_t>(f->recordSize) : 0, ' ');
  int64_t had = ok ? DosReadAt(f->fd, RecordOffset(*f, n), old.data(), f->recordSize) : 0;
  if (ok && (length < 0 || had < 0)) {
    if (err) *err = f->path + ": " + strerror(errno);
    ok = false;
  }
  std::string reason;
  if (ok && !DosWriteAt(f->fd, RecordOffset(*f, n), buf, f->recordSize, &reason)) {
    // A record half written (a full disk) is put back as it was.
    std::string ignored;
    if (!DosWriteAt(f->fd, RecordOffset(*f, n), old.data(), had, &ignored) ||
        !DosTruncate(f->fd, length, &ignored)) {
      reason += " (and the old record could not be put back)";
    }
    if (err) *err = f->path + ": " + reason;
    ok = false;
  }
  UnlockExclusive(lockFd);
  return ok;
}

bool DataFileAppend(DataFile* f, const void* buf, int* recordNo, std::string* err) {
  int lockFd = -1;
  if (!LockAndReopen(f, &lockFd, err)) return false;
  bool ok = true;
  int64_t length = DosLength(f->fd);
  if (length < 0) {
    if (err) *err = f->path + ": " + strerror(errno);
    ok = false;
  }
  // length / size + 1 rounded with halves to even: on a damaged file of
  // exactly k and a half records this is not always count + 1.
  long n = ok ? RoundHalfEven(static_cast<double>(length) / f->recordSize + 1.0) : 0;
  if (ok && n > MaxRecordCount) {
    if (err) *err = f->path + ": full (" + std::to_string(MaxRecordCount) + " records)";
    ok = false;
  }
  if (ok) {
    int64_t offset = RecordOffset(*f, static_cast<int>(n));
    int64_t gapStart = length < offset ? length : offset;
    // The gap a damaged file leaves before the new record reads as blanks, as
    // it did before the append.
    std::string bytes(static_cast<size_t>(offset - gapStart), ' ');
    bytes.append(static_cast<const char*>(buf), static_cast<size_t>(f->recordSize));
    std::string reason;
    ok = DosWriteAt(f->fd, gapStart, bytes.data(), static_cast<int64_t>(bytes.size()), &reason);
    // Whatever part of the record reached the file (a full disk) goes again
    // before the lock lets anyone count it.
    std::string ignored;
    if (!ok && !DosTruncate(f->fd, length, &ignored)) {
      reason += " (and the part written could not be taken back)";
    }
    if (!ok && err) *err = f->path + ": " + reason;
  }
  UnlockExclusive(lockFd);
  if (ok && recordNo) *recordNo = static_cast<int>(n);
  return ok;
}

bool RewriteBegin(DataFileRewrite* w, const std::string& name, int recordSize, std::string* err) {
  RewriteAbort(w);
  if (!DosLinkTrusted(DataFilePath(name), err)) return false;
  w->realPath = RealPath(name);
  w->lockFd = LockExclusive(DosDirOf(w->realPath), err);
  if (w->lockFd < 0) return false;
  if (!DataFileOpen(&w->source, name, recordSize, err)) {
    RewriteAbort(w);
    return false;
  }
  // Beside the real file, so that the rename is one step on one file system
  // and a link to it stays a link; hidden, and only ever present while the
  // lock is held or after a crash.
  w->targetPath = DosDirOf(w->realPath) + "." + DosBaseOf(w->realPath) + ".new";
  DosDelete(w->targetPath, nullptr);
  std::string reason;
  w->targetFd = DosCreateNewLike(w->targetPath, w->source.fd, &reason);
  if (w->targetFd < 0) {
    if (err) *err = w->source.path + ": cannot write the new version: " + reason;
    w->targetPath.clear();
    RewriteAbort(w);
    return false;
  }
  return true;
}

bool RewriteAdd(DataFileRewrite* w, const void* record, std::string* err) {
  if (w->targetFd < 0) {
    if (err) *err = w->source.path + ": no rewrite in progress";
    return false;
  }
  w->pending.append(static_cast<const char*>(record), static_cast<size_t>(w->source.recordSize));
  ++w->written;
  if (w->pending.size() >= RewriteChunk) return FlushPending(w, err);
  return true;
}

bool RewriteCommit(DataFileRewrite* w, const char* keepOldAs, std::string* err) {
  if (w->targetFd < 0) {
    if (err) *err = w->source.path + ": no rewrite in progress";
    return false;
  }
  std::string reason;
  if (!FlushPending(w, err)) {
    RewriteAbort(w);
    return false;
  }
  if (!DosSync(w->targetFd, &reason)) {
    if (err) *err = w->source.path + ": " + reason;
    RewriteAbort(w);
    return false;
  }
  if (keepOldAs != nullptr && !ReplaceScratch(*w, keepOldAs, err)) {
    RewriteAbort(w);
    return false;
  }
  if (!DosReplace(w->targetPath, w->realPath, err)) {
    RewriteAbort(w);
    return false;
  }
  // The new version is in place: a failure to flush the directory now would
  // not undo it, and a caller told "failed" might remove another record.
  DosSync(w->lockFd, nullptr);
  w->targetPath.clear();
  RewriteAbort(w);
  return true;
}

void RewriteAbort(DataFileRewrite* w) {
  if (w->targetFd >= 0) DosClose(w->targetFd);
  w->targetFd = -1;
  if (!w->targetPath.empty()) DosDelete(w->targetPath, nullptr);
  w->targetPath.clear();
  DataFileClose(&w->source);
  UnlockExclusive(w->lockFd);
  w->lockFd = -1;
  w->written = 0;
  w->pending.clear();
  w->realPath.clear();
}

EmptyFile DataFileDeleteIfEmpty(const std::string& path) {
  // The lock of the directory is the data file's own lock only for a file that
  // is no link; a link is never deleted.
  if (path.empty() || DosLinkTarget(path) != path) return EmptyFile::Kept;
  int lockFd = LockExclusive(DosDirOf(path), nullptr);
  if (lockFd < 0) return EmptyFile::Kept;
  EmptyFile result = EmptyFile::Kept;
  int64_t length = DosPlainFileLength(path);
  if (length > 0) {
    result = EmptyFile::HoldsData;
  } else if (length == 0 && DosDelete(path, nullptr)) {
    result = EmptyFile::Deleted;
  }
  UnlockExclusive(lockFd);
  return result;
}

bool DataFileDelete(const std::string& path) {
  int lockFd = LockExclusive(DosDirOf(path), nullptr);
  if (lockFd < 0) return false;
  bool deleted = DosDelete(path, nullptr);
  UnlockExclusive(lockFd);
  return deleted;
}

bool RemoveRecord(const std::string& name, int recordSize, int n, std::string* err) {
  return RemoveRecordIfUnchanged(name, recordSize, n, nullptr, nullptr, err);
}

bool RemoveRecordIfUnchanged(const std::string& name, int recordSize, int n, const void* expected,
                             bool* changed, std::string* err) {
  if (changed) *changed = false;
  DataFileRewrite w;
  if (!RewriteBegin(&w, name, recordSize, err)) return false;
  int count = DataFileCount(w.source);
  if (n < 1 || n > count) {
    if (err) *err = NoRecord(w.source.path, n);
    if (changed && expected) *changed = true;
    RewriteAbort(&w);
    return false;
  }
  // The check runs under the same lock as the rewrite, so nothing can move
  // record n between the two.
  if (expected != nullptr) {
    std::vector<char> now(static_cast<size_t>(recordSize));
    if (!DataFileRead(w.source, n, now.data(), err)) {
      RewriteAbort(&w);
      return false;
    }
    if (std::memcmp(now.data(), expected, now.size()) != 0) {
      if (err) *err = w.source.path + ": record " + std::to_string(n) + " changed meanwhile";
      if (changed) *changed = true;
      RewriteAbort(&w);
      return false;
    }
  }
  // Whole records in large pieces; the last one of a damaged file is padded
  // with blanks, as reading it alone would give.
  int perChunk = static_cast<int>(RewriteChunk / static_cast<size_t>(recordSize)) + 1;
  std::vector<char> chunk(static_cast<size_t>(perChunk) * static_cast<size_t>(recordSize));
  for (int first = 1; first <= count; first += perChunk) {
    int records = count - first + 1 < perChunk ? count - first + 1 : perChunk;
    std::memset(chunk.data(), ' ', chunk.size());
    int64_t want = static_cast<int64_t>(records) * recordSize;
    if (DosReadAt(w.source.fd, RecordOffset(w.source, first), chunk.data(), want) < 0) {
      if (err) *err = w.source.path + ": " + strerror(errno);
      RewriteAbort(&w);
      return false;
    }
    for (int k = 0; k < records; ++k) {
      if (first + k == n) continue;
      if (!RewriteAdd(&w, chunk.data() + static_cast<size_t>(k) * recordSize, err)) {
        RewriteAbort(&w);
        return false;
      }
    }
  }
  return RewriteCommit(&w, ScratchFileName, err);
}
