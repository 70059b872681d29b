#include "common/data_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "common/numbers.h"
#include "common/records.h"
#include "platform/dos.h"

namespace {

// Added records are written in pieces of about this size, not one by one.
constexpr size_t RewriteChunk = 64 * 1024;

std::string NoRecord(const std::string& path, int n) {
  return path + ": no record " + std::to_string(n);
}

// The one lock of the data files: the directory they live in, which stays the
// same while a rewrite renames a new version into place.
int LockDirectory(bool exclusive, std::string* err) {
  int fd = DosOpenDir("", err);
  if (fd < 0) return -1;
  if (!DosLock(fd, exclusive)) {
    int error = errno;
    if (err) *err = std::string(".: cannot lock: ") + strerror(error);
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

int LockExclusive(std::string* err) {
  int fd = LockDirectory(true, err);
  if (fd >= 0) ++ExclusiveHeld;
  return fd;
}

void UnlockExclusive(int fd) {
  if (fd < 0) return;
  --ExclusiveHeld;
  UnlockDirectory(fd);
}

int CountUnlocked(const DataFile& f) {
  if (f.fd < 0 || f.recordSize <= 0) return 0;
  int64_t length = DosLength(f.fd);
  if (length <= 0) return 0;
  // A fragment of half a record or more counts as one; halves to even.
  long count = RoundHalfEven(static_cast<double>(length) / f.recordSize);
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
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
  return true;
}

// Every change to an open data file: the lock, then the file now on disk.
bool LockAndReopen(DataFile* f, int* lockFd, std::string* err) {
  if (f->fd < 0) {
    if (err) *err = f->path + ": not open";
    return false;
  }
  *lockFd = LockExclusive(err);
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

// The old contents under `scratch`: a second name for the same file where the
// file system allows, else a copy flushed to the disk.
bool KeepOldContents(const DataFile& source, const std::string& scratch, std::string* err) {
  if (DosLink(source.path, scratch, err)) return true;
  int fd = DosCreateNew(scratch, err);
  if (fd < 0) return false;
  std::vector<char> buf(RewriteChunk);
  std::string reason;
  bool ok = true;
  for (int64_t offset = 0;;) {
    int64_t got = DosReadAt(source.fd, offset, buf.data(), static_cast<int64_t>(buf.size()));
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
    if (err) *err = scratch + ": " + reason;
    DosDelete(scratch, nullptr);
  }
  return ok;
}

}  // namespace

std::string DataFilePath(const std::string& name) { return DosResolve("", name); }

bool DataFileOpen(DataFile* f, const std::string& name, int recordSize, std::string* err) {
  DataFileClose(f);
  if (recordSize <= 0) {
    if (err) *err = name + ": bad record size";
    return false;
  }
  std::string path = DataFilePath(name);
  int fd = DosOpen(path, true, err);
  if (fd < 0) return false;
  f->fd = fd;
  f->path = path;
  f->recordSize = recordSize;
  return true;
}

void DataFileClose(DataFile* f) {
  DosClose(f->fd);
  f->fd = -1;
}

bool DataFileIsOpen(const DataFile& f) { return f.fd >= 0; }

int DataFileCount(const DataFile& f) {
  if (ExclusiveHeld > 0) return CountUnlocked(f);
  // Behind any append in flight, so that a record half written is never counted;
  // records below the count stay whole, and a rewrite replaces the file whole.
  int lockFd = LockDirectory(false, nullptr);
  int count = CountUnlocked(f);
  UnlockDirectory(lockFd);
  return count;
}

bool DataFileRead(const DataFile& f, int n, void* buf, std::string* err) {
  if (f.recordSize <= 0) return false;
  std::memset(buf, ' ', static_cast<size_t>(f.recordSize));
  if (f.fd < 0) {
    if (err) *err = f.path + ": not open";
    return false;
  }
  if (n < 1 || n > CountUnlocked(f)) {
    if (err) *err = NoRecord(f.path, n);
    return false;
  }
  int64_t got = DosReadAt(f.fd, RecordOffset(f, n), buf, f.recordSize);
  if (got < 0) {
    if (err) *err = f.path + ": " + strerror(errno);
    std::memset(buf, ' ', static_cast<size_t>(f.recordSize));
    return false;
  }
  // The bytes a short file lacks stay blank.
  return true;
}

bool DataFileWrite(DataFile* f, int n, const void* buf, std::string* err) {
  int lockFd = -1;
  if (!LockAndReopen(f, &lockFd, err)) return false;
  bool ok = true;
  if (ok && (n < 1 || n > DataFileCount(*f) + 1 || n > MaxRecordCount)) {
    if (err) *err = NoRecord(f->path, n);
    ok = false;
  }
  std::string reason;
  if (ok && !DosWriteAt(f->fd, RecordOffset(*f, n), buf, f->recordSize, &reason)) {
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
    if (!ok && err) *err = f->path + ": " + reason;
  }
  UnlockExclusive(lockFd);
  if (ok && recordNo) *recordNo = static_cast<int>(n);
  return ok;
}

bool RewriteBegin(DataFileRewrite* w, const std::string& name, int recordSize, std::string* err) {
  RewriteAbort(w);
  w->lockFd = LockExclusive(err);
  if (w->lockFd < 0) return false;
  if (!DataFileOpen(&w->source, name, recordSize, err)) {
    RewriteAbort(w);
    return false;
  }
  // Beside the data file, so that the rename is one step on one file system;
  // hidden, and only ever present while the lock is held or after a crash.
  w->targetPath = "." + w->source.path + ".new";
  DosDelete(w->targetPath, nullptr);
  std::string reason;
  w->targetFd = DosCreateNew(w->targetPath, &reason);
  if (w->targetFd < 0) {
    if (err) *err = w->source.path + ": cannot write the new version: " + reason;
    w->targetPath.clear();
    RewriteAbort(w);
    return false;
  }
  DosCopyMode(w->source.fd, w->targetFd);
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
  if (keepOldAs != nullptr) {
    std::string scratch = DataFilePath(keepOldAs);
    if (DosFileExists(scratch) && !DosDelete(scratch, err)) {
      RewriteAbort(w);
      return false;
    }
    if (!KeepOldContents(w->source, scratch, err)) {
      RewriteAbort(w);
      return false;
    }
    // The scratch name must be on the disk before the data file changes.
    DosSync(w->lockFd, nullptr);
  }
  if (!DosReplace(w->targetPath, w->source.path, err)) {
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
