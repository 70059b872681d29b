#pragma once
// Data files of fixed-length records, numbered from 1, in the current
// directory (or wherever a link there leads). Appends and rewrites hold an
// exclusive advisory lock over the whole change, and a rewrite replaces the file
// in one step, so several door nodes and the SysOp program may work on the same
// files at once. A change that fails (a full disk) leaves the file as it was.

#include <cstdint>
#include <string>

/// Record numbers are 16-bit in both programs: no append goes past this.
constexpr int MaxRecordCount = 32767;

/// Bytes a record read fetches at once, from the record asked for on: a scan
/// reads the file sequentially, as cat would.
constexpr int64_t DataFileReadBlock = 128 * 1024;

/// An open data file. Reading goes through a buffer of whole blocks of the
/// file, so that a scan of every record costs a system call per block, not
/// two per record; the buffer only ever holds bytes of records within the
/// count last taken, which no append changes.
struct DataFile {
  int fd = -1;
  std::string path;  ///< as resolved, ignoring letter case
  int recordSize = 0;
  mutable int64_t length = -1;  ///< the file's length when the count was taken; -1: not yet
  mutable std::string block;    ///< bytes of the file from `blockAt` on, read ahead
  mutable int64_t blockAt = 0;
};

/// The path of a data file's bare name in the current directory, matched
/// ignoring letter case; the given spelling when there is none yet.
std::string DataFilePath(const std::string& name);
/// Opens `name`, creating it empty when missing. False with `err` naming the
/// file and the reason.
bool DataFileOpen(DataFile* f, const std::string& name, int recordSize, std::string* err);
/// Opens `name` for reading only, for the commands that only read: a file the
/// user may not write is still read. A missing file is created empty; when it
/// may not be made, it stays closed and counts 0 records. False with `err`
/// otherwise.
bool DataFileOpenRead(DataFile* f, const std::string& name, int recordSize, std::string* err);
/// Closes the file if open; harmless when it is not.
void DataFileClose(DataFile* f);
/// File length / record size, rounded halves to even; 0 on failure. The count
/// bounds the reads that follow, until it is taken again.
int DataFileCount(const DataFile& f);
/// Reads record n (from 1) into `buf`; bytes past the end of the file read as
/// blanks. False with `err` on a read failure or when n is outside 1 ... the
/// count last taken (taken here when there is none yet; then `buf` is all
/// blanks).
bool DataFileRead(const DataFile& f, int n, void* buf, std::string* err);
/// Reads records first ... first + n - 1 straight into `buf` (n records), in
/// one read of the file, for a scan that wants many records at once: no
/// copy through the read-ahead buffer. As DataFileRead otherwise: bytes past
/// the end of the file read as blanks; false with `err` (and `buf` all
/// blanks) on a read failure, when a record is outside 1 ... the count, or
/// when another program cut the file short since the count was taken (what
/// is gone is no record to show).
bool DataFileReadRecords(const DataFile& f, int first, int n, void* buf, std::string* err);
/// Records 1 ... n of an open data file, all at hand at once, for a scan
/// that goes over them more than once.
struct DataFileRecords {
  const char* at = nullptr;  ///< record k starts at at + (k - 1) * record size
  int count = 0;
  int64_t mapped = 0;  ///< bytes mapped from the file; 0 when read into `copy`
  std::string copy;
};
/// Takes records 1 ... the count (taken here when there is none yet), but no
/// more than `most`, of `f`: mapped straight from the file, or read in one
/// piece where it cannot be mapped or ends in a broken record. What is held
/// never grows past `most` records, whatever the file's length. False with
/// `err` as DataFileReadRecords.
bool DataFileTakeRecords(const DataFile& f, int most, DataFileRecords* r, std::string* err);
/// Lets them go. False with `err` when another program cut the file short
/// while they were held: what was made of them is then not to be trusted.
bool DataFileDropRecords(const DataFile& f, DataFileRecords* r, std::string* err);
/// Writes record n from `buf` into the file now on disk under the name (not an
/// older version a rewrite replaced), extending it when n is one past the end.
/// False with `err` when n is outside 1 ... count + 1, or when the write fails
/// (the record is then put back as it was).
bool DataFileWrite(DataFile* f, int n, const void* buf, std::string* err);
/// Appends at the rounded position (length / size + 1, halves to even), under
/// an exclusive lock, into the file now on disk under the name. A gap before
/// that position (a damaged file) is filled with blanks. Sets *recordNo to the
/// number written; false with `err` past MaxRecordCount, or when the write
/// fails (whatever part of it was written is then cut off again).
bool DataFileAppend(DataFile* f, const void* buf, int* recordNo, std::string* err);

/// A new version of a data file, written beside the real file (where a link
/// leads) and put in place over it in one step by RewriteCommit; until then
/// readers see the old file whole.
struct DataFileRewrite {
  DataFile source;       ///< the old file, open for reading
  std::string realPath;  ///< the file the name leads to, through any links
  int targetFd = -1;     ///< the new version, being written
  std::string targetPath;
  int written = 0;  ///< records added so far
  int lockFd = -1;
  std::string pending;  ///< added records not yet written
};

/// Starts a rewrite of `name`: takes the exclusive lock and opens the old file
/// (created empty when missing) as `source`. The lock covers the directory of
/// the real file, so no append or other rewrite may run in this process until
/// Commit or Abort.
bool RewriteBegin(DataFileRewrite* w, const std::string& name, int recordSize, std::string* err);
/// Adds one record to the new version.
bool RewriteAdd(DataFileRewrite* w, const void* record, std::string* err);
/// Puts the new version in place. With `keepOldAs` (a bare name in the current
/// directory), the old contents stay on disk under that name, replacing any
/// file of that name once they are complete. On failure the data file, and the
/// file under `keepOldAs`, are as they were.
bool RewriteCommit(DataFileRewrite* w, const char* keepOldAs, std::string* err);
/// Drops the new version; the data file is as it was.
void RewriteAbort(DataFileRewrite* w);

/// What DataFileDeleteIfEmpty found.
enum class EmptyFile { Deleted, HoldsData, Kept };
/// Deletes `path`, a file that is no link, only while it is still empty once
/// the lock of its directory is held, so that an append or rewrite in flight
/// never writes into a file already deleted. HoldsData when it is no longer
/// empty by then; Kept when it could not be locked, was no plain empty file,
/// or refused the deletion.
EmptyFile DataFileDeleteIfEmpty(const std::string& path);

/// Deletes `path` (the name itself, a link included) under the lock of its
/// directory, as DataFileDeleteIfEmpty does, so that it never goes in the
/// middle of a change that holds the lock. False when it could not be locked
/// or deleted.
bool DataFileDelete(const std::string& path);

/// Removes record n of data file `name` through the scratch file: afterwards
/// the data file holds every other record in order and "Swapola.$$$" holds the
/// complete old contents. A failure (n outside 1 ... count included) leaves the
/// data file as it was.
bool RemoveRecord(const std::string& name, int recordSize, int n, std::string* err);
/// RemoveRecord, but only while record n still holds the `recordSize` bytes of
/// `expected`: another door node may have erased or posted since the caller
/// read it. When it does not (or n is gone), nothing changes and *changed is
/// set; *changed is false after any other outcome.
bool RemoveRecordIfUnchanged(const std::string& name, int recordSize, int n, const void* expected,
                             bool* changed, std::string* err);
