/*
 * Checks the record file functions against real files: rounded counts, access by record number,
 * appends, removals that put a new version in place, and rewrites. A typical test lays down raw
 * bytes, runs the functions, then compares the bytes left and often the directory listing, so a
 * stray temporary file fails it too. The concurrency tests fork writers, removers and readers that
 * share nothing but files; tagged records let the parent check afterwards that none was lost,
 * doubled or torn, and a file named "done" tells readers to stop. Further tests fill a small disk,
 * go through symbolic links and hold records while the file changes.
 */
#include "common/data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/dos.h"
#include "platform/fake/other_user_test.h"
#include "platform/fake/small_disk_test.h"
#include "platform/fake/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

// The tests need to start in an empty current directory: they use bare file names and compare
// complete listings of ".".
class DataFileTest : public TempDirTest {};

// Record `i` of a test file: every byte tells which record it is, so a torn
// or shifted record shows.
std::string Rec(int i, int size = MessageRecordSize) {
  // The byte runs from 'A' to 'r', so a record cannot be mistaken for blank padding or for the
  // 'x', 'z' and '?' fillers used below. Numbers 50 apart give the same record: 1 and 51 are both
  // all 'B'.
  return std::string(static_cast<size_t>(size), static_cast<char>('A' + i % 50));
}

std::string Recs(std::initializer_list<int> ids, int size = MessageRecordSize) {
  std::string s;
  for (int i : ids) s += Rec(i, size);
  return s;
}

// Names in the current directory in byte order, since the iterator promises no order. Dot files
// are included, so a leftover ".Swapola.Msg.new" shows. Expected lists must follow the same order:
// '.' before capitals, '$' before letters, capitals before small letters.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A count is length / 830 rounded to the nearest whole number, with an exact half going to the
// even neighbour: 415 bytes is 0.5 and gives 0, 2075 is 2.5 and gives 2, 2905 is 3.5 and gives 4.
// One byte either side of the half decides normally, as 414 and 416 show.
TEST_F(DataFileTest, CountRoundsHalvesToEven) {
  struct Row {
    int64_t length;  // -1: no file
    int count;
  } rows[] = {
      {-1, 0},
      {0, 0},
      {414, 0},
      {415, 0},
      {416, 1},
      {830, 1},
      {830 * 2 + 415, 2},
      {830 * 3 + 415, 4},
      {830 * 2 + 414, 2},
      {830 * 2 + 416, 3},
      {830 * 7, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    // Removed first so that the -1 row really opens a missing file rather than the one left by the
    // row before.
    fs::remove(MessageFileName);
    if (row.length >= 0) WriteBytes(MessageFileName, std::string(row.length, 'x'));
    DataFile f;
    std::string err;
    ASSERT_TRUE(DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) << err;
    EXPECT_EQ(row.count, DataFileCount(f));
    DataFileClose(&f);
    // Holds for the -1 row as well: opening a missing file for writing creates it, empty.
    EXPECT_TRUE(fs::exists(MessageFileName));
  }
}

TEST_F(DataFileTest, NamesAreMatchedIgnoringCase) {
  DataFile f;
  std::string err;
  // Missing: created with the spelling given.
  ASSERT_TRUE(DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) << err;
  EXPECT_EQ("Swapola.Dat", f.path);
  DataFileClose(&f);
  EXPECT_EQ(std::vector<std::string>{"Swapola.Dat"}, Entries());

  // Only the case of the name changes on disk. The next open must find this file under its new
  // spelling and must not create a second one beside it, which the listing below would show.
  fs::rename("Swapola.Dat", "SWAPOLA.DAT");
  WriteBytes("SWAPOLA.DAT", Rec(1, ItemRecordSize));
  ASSERT_TRUE(DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) << err;
  EXPECT_EQ("SWAPOLA.DAT", f.path);
  EXPECT_EQ(1, DataFileCount(f));
  DataFileClose(&f);
  EXPECT_EQ(std::vector<std::string>{"SWAPOLA.DAT"}, Entries());

  WriteBytes("Swapola.Tmp", "");
  // A lookup by path gives back the spelling found on disk, without opening anything. No message
  // file exists at this point, so the last lookup returns the name as it was given.
  EXPECT_EQ("Swapola.Tmp", DataFilePath("Swapola.TMP"));
  EXPECT_EQ("Swapola.Tmp", DataFilePath(PurgeFileName));
  EXPECT_EQ("Swapola.Msg", DataFilePath(MessageFileName));
}

// Pins the on-disk layout: fields of 35, 10 and 58 bytes, then 264 more, together 367, with no
// terminator or separator between fields or after the record. Changing a field width would make
// existing files unreadable, and this test fail.
TEST_F(DataFileTest, RecordBuiltFieldByFieldIsStoredByteForByte) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, "John Doe");
  SetField(r.DateEntered, "01-15-1991");
  // A byte above the ASCII range has to reach the file unchanged. The space after \xfe also ends
  // the escape, which would otherwise take in the digits that follow.
  SetField(r.ItemName, "Modem \xfe 2400");
  DataFile f;
  std::string err;
  int n = 0;
  ASSERT_TRUE(DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) << err;
  ASSERT_TRUE(DataFileAppend(&f, &r, &n, &err)) << err;
  DataFileClose(&f);
  EXPECT_EQ(1, n);
  std::string bytes = ReadBytes(ItemFileName);
  ASSERT_EQ(367u, bytes.size());
  EXPECT_EQ("John Doe" + std::string(27, ' '), bytes.substr(0, 35));
  EXPECT_EQ("01-15-1991", bytes.substr(35, 10));
  // "Modem", a space, the high byte, a space and "2400" make 12 bytes, so 46 blanks fill the field
  // to 58.
  EXPECT_EQ("Modem \xfe 2400" + std::string(46, ' '), bytes.substr(45, 58));
  // 103 is 35 + 10 + 58, the end of the item name. Everything after it was left as BlankItem set
  // it, and so is blank.
  EXPECT_EQ(std::string(264, ' '), bytes.substr(103));
}

// The new record's number is length / 830 + 1, rounded half to even, which is not the same as the
// count plus one. With 2.5 records the count is 2 but the append makes number 4; with 3.5 the
// count is 4 and the append is number 4 again, written over the fragment.
TEST_F(DataFileTest, AppendWritesAtTheRoundedPosition) {
  struct Row {
    int64_t length;
    int recordNo;
    std::string expectedBefore;  // what the file holds before the new record
  } rows[] = {
      {0, 1, ""},
      {830 * 2, 3, std::string(1660, 'x')},
      // k and a half records: 2.5 + 1 rounds to 4, 3.5 + 1 to 4; the gap reads as blanks.
      {830 * 2 + 415, 4, std::string(2075, 'x') + std::string(415, ' ')},
      {830 * 3 + 415, 4, std::string(2490, 'x')},
      {830 * 2 + 100, 3, std::string(1660, 'x')},
      {830 * 2 + 700, 4, std::string(2360, 'x') + std::string(130, ' ')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    WriteBytes(MessageFileName, std::string(row.length, 'x'));
    DataFile f;
    std::string err;
    int n = 0;
    ASSERT_TRUE(DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) << err;
    ASSERT_TRUE(DataFileAppend(&f, Rec(7).data(), &n, &err)) << err;
    EXPECT_EQ(row.recordNo, n);
    EXPECT_EQ(row.recordNo, DataFileCount(f));
    DataFileClose(&f);
    // The record starts at (number - 1) * 830. From 1760 bytes the number is 3, so it starts at
    // 1660 and covers the 100 odd bytes; from 2360 it is 4, so it starts at 2490 and the 130 bytes
    // between become blanks.
    EXPECT_EQ(row.expectedBefore + Rec(7), ReadBytes(MessageFileName));
  }
}

TEST_F(DataFileTest, ReadAndWriteByRecordNumber) {
  // 830 + 500 bytes is 1.6 records, which counts as 2, so the fragment can be read as record 2.
  WriteBytes(MessageFileName, Rec(1) + std::string(500, 'z'));
  DataFile f;
  std::string err;
  ASSERT_TRUE(DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) << err;
  ASSERT_EQ(2, DataFileCount(f));
  std::string buf(MessageRecordSize, '?');
  ASSERT_TRUE(DataFileRead(f, 1, buf.data(), &err)) << err;
  EXPECT_EQ(Rec(1), buf);
  // Partly past the end: the missing bytes are blanks.
  ASSERT_TRUE(DataFileRead(f, 2, buf.data(), &err)) << err;
  EXPECT_EQ(std::string(500, 'z') + std::string(330, ' '), buf);
  for (int bad : {0, -1, 3, 32767}) {
    SCOPED_TRACE(bad);
    // Refilled with a marker before each read, so the check below proves that a refused read
    // blanks the caller's buffer instead of leaving old contents in it.
    buf.assign(MessageRecordSize, '?');
    EXPECT_FALSE(DataFileRead(f, bad, buf.data(), &err));
    EXPECT_EQ(std::string(MessageRecordSize, ' '), buf);
    EXPECT_NE(std::string::npos, err.find("Swapola.Msg"));
  }

  // Writing record 2 completes the fragment and brings the file to 1660 bytes. Record 3 is then
  // one past the end and extends the file; record 5 would leave a hole and is refused, as is 0.
  ASSERT_TRUE(DataFileWrite(&f, 2, Rec(2).data(), &err)) << err;
  ASSERT_TRUE(DataFileWrite(&f, 3, Rec(3).data(), &err)) << err;
  EXPECT_FALSE(DataFileWrite(&f, 5, Rec(5).data(), &err));
  EXPECT_FALSE(DataFileWrite(&f, 0, Rec(5).data(), &err));
  DataFileClose(&f);
  EXPECT_EQ(Recs({1, 2, 3}), ReadBytes(MessageFileName));
}

// The removal puts a new file under the same name while `f` still has the old one open. The append
// must notice this and go to the new file; written through the old opening, record 3 would vanish
// with the old version. One record is left by then, so the new one is number 2.
TEST_F(DataFileTest, AppendReachesTheFileAfterAnotherProgramsRemoval) {
  WriteBytes(MessageFileName, Recs({1, 2}));
  DataFile f;
  std::string err;
  ASSERT_TRUE(DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) << err;
  ASSERT_TRUE(RemoveRecord(MessageFileName, MessageRecordSize, 1, &err)) << err;
  int n = 0;
  ASSERT_TRUE(DataFileAppend(&f, Rec(3).data(), &n, &err)) << err;
  EXPECT_EQ(2, n);
  DataFileClose(&f);
  EXPECT_EQ(Recs({2, 3}), ReadBytes(MessageFileName));
}

TEST_F(DataFileTest, AppendStopsAtTheLargestRecordNumber) {
  // Filled to exactly the highest count allowed, so the very next append is the one that must be
  // refused, with the count unchanged.
  WriteBytes(ItemFileName, std::string(static_cast<size_t>(ItemRecordSize) * MaxRecordCount, 'x'));
  DataFile f;
  std::string err;
  int n = 0;
  ASSERT_TRUE(DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) << err;
  EXPECT_FALSE(DataFileAppend(&f, Rec(1, ItemRecordSize).data(), &n, &err));
  EXPECT_NE(std::string::npos, err.find("Swapola.Dat")) << err;
  EXPECT_EQ(MaxRecordCount, DataFileCount(f));
  DataFileClose(&f);
}

// Covers the first, middle, last and sole record. The scratch file has to hold the previous
// contents byte for byte, replacing whatever an earlier removal left there. In the damaged row
// 2260 bytes count as 3 records: the data file gets its tail padded to 830 bytes, while the
// scratch file keeps the 600 bytes as they were.
TEST_F(DataFileTest, RemovalKeepsOrderAndTheOldContentsInTheScratchFile) {
  struct Row {
    std::string before;
    int n;
    std::string after;
  } rows[] = {
      {Recs({1, 2, 3}), 1, Recs({2, 3})},
      {Recs({1, 2, 3}), 2, Recs({1, 3})},
      {Recs({1, 2, 3}), 3, Recs({1, 2})},
      {Recs({1}), 1, ""},
      // A damaged tail counts as a record and comes back padded with blanks.
      {Recs({1, 2}) + std::string(600, 'z'), 1,
       Rec(2) + std::string(600, 'z') + std::string(230, ' ')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    WriteBytes(MessageFileName, row.before);
    WriteBytes(ScratchFileName, "left over from an earlier removal");
    std::string err;
    ASSERT_TRUE(RemoveRecord(MessageFileName, MessageRecordSize, row.n, &err)) << err;
    EXPECT_EQ(row.after, ReadBytes(MessageFileName));
    EXPECT_EQ(row.before, ReadBytes(ScratchFileName));
    // No third name may remain: the temporary file in which the new version is built must be gone.
    EXPECT_EQ((std::vector<std::string>{"Swapola.$$$", "Swapola.Msg"}), Entries());
  }
}

// A removal replaces the file by a newly made one, which would otherwise take the owner and
// default mode of whoever ran it and could shut other users out.
TEST_F(DataFileTest, RemovalKeepsPermissionsAndOwner) {
  WriteBytes(ItemFileName, Recs({1, 2}, ItemRecordSize));
  ASSERT_EQ(0, chmod(ItemFileName, 0664));
  // Giving a file to another user takes root, so the owner is checked only then; the mode is
  // checked for everyone.
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, chown(ItemFileName, 4321, 4321));
  }
  std::string err;
  ASSERT_TRUE(RemoveRecord(ItemFileName, ItemRecordSize, 1, &err)) << err;
  struct stat st;
  ASSERT_EQ(0, stat(ItemFileName, &st));
  // The mask keeps the permission and special bits and drops the file type, which st_mode also
  // holds.
  EXPECT_EQ(0664u, st.st_mode & 07777);
  if (root) {
    EXPECT_EQ(4321u, st.st_uid);
    EXPECT_EQ(4321u, st.st_gid);
  }
}

// The number must be checked before anything is written: the listing shows that a refused removal
// leaves neither a scratch file nor a temporary one.
TEST_F(DataFileTest, RemovalOfAMissingRecordChangesNothing) {
  WriteBytes(MessageFileName, Recs({1, 2}));
  for (int bad : {0, 3, -5}) {
    SCOPED_TRACE(bad);
    std::string err;
    EXPECT_FALSE(RemoveRecord(MessageFileName, MessageRecordSize, bad, &err));
    EXPECT_NE(std::string::npos, err.find("Swapola.Msg")) << err;
    EXPECT_EQ(Recs({1, 2}), ReadBytes(MessageFileName));
    EXPECT_EQ(std::vector<std::string>{"Swapola.Msg"}, Entries());
  }
}

// `changed` tells a record that has moved from other failures. It is set when the bytes at that
// number differ from those the caller saw, and also when the number is past the end, as 4 is in a
// file of 3. A successful removal clears it.
TEST_F(DataFileTest, RemovalIfUnchangedRemovesOnlyTheRecordSeen) {
  WriteBytes(MessageFileName, Recs({1, 2, 3}));
  std::string seen = Recs({2});
  std::string other = Recs({3});
  bool changed = true;
  std::string err;
  // Record 2 is no longer the one seen (another node removed one before it).
  EXPECT_FALSE(
      RemoveRecordIfUnchanged(MessageFileName, MessageRecordSize, 2, other.data(), &changed, &err));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(
      RemoveRecordIfUnchanged(MessageFileName, MessageRecordSize, 4, seen.data(), &changed, &err));
  EXPECT_TRUE(changed);
  EXPECT_EQ(Recs({1, 2, 3}), ReadBytes(MessageFileName));

  EXPECT_TRUE(
      RemoveRecordIfUnchanged(MessageFileName, MessageRecordSize, 2, seen.data(), &changed, &err))
      << err;
  EXPECT_FALSE(changed);
  EXPECT_EQ(Recs({1, 3}), ReadBytes(MessageFileName));
  EXPECT_EQ(Recs({1, 2, 3}), ReadBytes(ScratchFileName));
}

// One blocker stands where the new version is built, the other where the old contents are kept.
// Whichever step fails, the data file must still be complete and the other step's file must not be
// left behind.
TEST_F(DataFileTest, FailedRemovalLeavesTheDataFileAsItWas) {
  // Each step made to fail by an entry in the way that cannot be deleted.
  const char* blockers[] = {".Swapola.Msg.new", "Swapola.$$$"};
  for (const char* blocker : blockers) {
    SCOPED_TRACE(blocker);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    WriteBytes(MessageFileName, Recs({1, 2, 3}));
    // A directory with something in it can be neither unlinked nor replaced by renaming a file
    // over it, which holds for root too, unlike a permission bit.
    fs::create_directories(std::string(blocker) + "/inside");
    std::string err;
    EXPECT_FALSE(RemoveRecord(MessageFileName, MessageRecordSize, 2, &err));
    EXPECT_EQ(0u, err.find("Swapola."));
    EXPECT_EQ(Recs({1, 2, 3}), ReadBytes(MessageFileName));
    std::vector<std::string> expected{blocker, "Swapola.Msg"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Entries());
    fs::remove_all(blocker);
  }
}

TEST_F(DataFileTest, RemovalThatRunsOutOfSpaceLeavesTheDataFileAsItWas) {
  std::string before;
  for (int i = 1; i <= 200; ++i) before += Rec(i);
  WriteBytes(MessageFileName, before);
  // The size limit applies to the whole process and cannot be raised again without privilege, so
  // it is set in a child and the parent goes on unrestricted.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // No file may grow past 100 records: the new version cannot be written.
    signal(SIGXFSZ, SIG_IGN);
    // The data file already has 200 records and reading it is not affected; the new version of 199
    // stops at 100. With the signal ignored the write returns an error instead of killing the
    // child.
    rlimit limit{830 * 100, 830 * 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string err;
    bool ok = RemoveRecord(MessageFileName, MessageRecordSize, 1, &err);
    // The child must leave by _exit: returning would run the rest of the test and the fixture's
    // cleanup a second time, in the directory the parent still uses. The exit status carries the
    // verdict.
    _exit(!ok && err == "Swapola.Msg: File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(before, ReadBytes(MessageFileName));
  EXPECT_EQ(std::vector<std::string>{"Swapola.Msg"}, Entries());
}

// RewriteBegin starts a new version beside the data file, RewriteAdd puts records into it, and
// RewriteCommit puts it in place or RewriteAbort drops it. Until the commit the data file keeps
// its old contents.
TEST_F(DataFileTest, RewriteAbortAndCommitWithoutScratch) {
  WriteBytes(ItemFileName, Recs({1, 2, 3}, ItemRecordSize));
  DataFileRewrite w;
  std::string err;
  // Begun under another spelling, so the rewrite has to find the existing "Swapola.Dat" rather
  // than start a file of its own.
  ASSERT_TRUE(RewriteBegin(&w, "SWAPOLA.DAT", ItemRecordSize, &err)) << err;
  ASSERT_TRUE(RewriteAdd(&w, Rec(9, ItemRecordSize).data(), &err)) << err;
  RewriteAbort(&w);
  EXPECT_EQ(Recs({1, 2, 3}, ItemRecordSize), ReadBytes(ItemFileName));
  EXPECT_EQ(std::vector<std::string>{"Swapola.Dat"}, Entries());

  ASSERT_TRUE(RewriteBegin(&w, ItemFileName, ItemRecordSize, &err)) << err;
  EXPECT_EQ(3, DataFileCount(w.source));
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(RewriteAdd(&w, Rec(i, ItemRecordSize).data(), &err));
  // With nullptr as the scratch name no copy of the old contents is kept, and the listing below
  // shows the data file alone. The new version may be longer than the old: 3 records become 1000.
  ASSERT_TRUE(RewriteCommit(&w, nullptr, &err)) << err;
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += Rec(i, ItemRecordSize);
  EXPECT_EQ(expected, ReadBytes(ItemFileName));
  EXPECT_EQ(std::vector<std::string>{"Swapola.Dat"}, Entries());
  EXPECT_FALSE(RewriteCommit(&w, nullptr, &err));  // nothing in progress any more
}

// Record of writer w, number k: every byte of a record the same, and the
// pair readable from the first two bytes.
std::string Tagged(int writer, int k) {
  // The writer's letter fills the record, and bytes 1 and 2 then take the number. Adding 1 keeps
  // both from being zero. For writer 3 and k = 299 the record is all 'd' except for 50 in byte 1
  // and 2 in byte 2.
  std::string r(MessageRecordSize, static_cast<char>('a' + writer));
  r[0] = static_cast<char>('a' + writer);
  r[1] = static_cast<char>(k % 250 + 1);
  r[2] = static_cast<char>(k / 250 + 1);
  return r;
}

// True for a full-length record whose bytes from offset 3 on equal its first byte. Bytes 1 and 2
// hold the number and are left out of the comparison. A short last piece from Split fails on size.
bool Whole(const std::string& r) {
  return r.size() == static_cast<size_t>(MessageRecordSize) &&
         r.find_first_not_of(r[0], 3) == std::string::npos;
}

// Undoes Tagged: 'd', 50, 2 gives 3 * 100000 + 1 * 250 + 49 = 300299. Keys differ between writers
// as long as k stays below 100000, and rise with k within one writer, which ReadWhileRemoved
// relies on.
int Key(const std::string& r) {
  // Byte 1 goes up to 250, which a signed char would give back as a negative number.
  auto byte = [&](int i) { return static_cast<unsigned char>(r[static_cast<size_t>(i)]); };
  return (byte(0) - 'a') * 100000 + (byte(2) - 1) * 250 + (byte(1) - 1);
}

// Runs `body` in a child process and makes its result the exit status, so 0 means success to
// WaitAll. The child leaves by _exit and does not return into the test.
pid_t Spawn(int (*body)(int), int arg) {
  pid_t pid = fork();
  if (pid == 0) _exit(body(arg));
  return pid;
}

// Makes all 200 appends on one opening. When another process removes records meanwhile, the
// opening goes stale again and again, and each append has to find the current file.
int AppendMany(int writer) {
  DataFile f;
  std::string err;
  if (!DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) return 2;
  for (int k = 0; k < 200; ++k) {
    int n = 0;
    if (!DataFileAppend(&f, Tagged(writer, k).data(), &n, &err)) return 3;
  }
  DataFileClose(&f);
  return 0;
}

// Removes record 1 over and over, noting what it removed in "removed.log".
int RemoveMany(int times) {
  std::ofstream log("removed.log", std::ios::binary);
  // `i` advances only after a removal, so the loop spins while the file is empty and ends once
  // `times` records are gone. It needs writers that append at least that many.
  for (int i = 0; i < times;) {
    DataFile f;
    std::string err;
    std::string r(MessageRecordSize, ' ');
    if (!DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) return 2;
    // Reading and removing are two separate steps, so the log is right only while a single process
    // removes: appends go to the end and leave record 1 alone.
    bool have = DataFileRead(f, 1, r.data(), &err);
    DataFileClose(&f);
    if (!have) continue;  // nothing appended yet
    if (!RemoveRecord(MessageFileName, MessageRecordSize, 1, &err)) return 3;
    log << r << std::flush;
    ++i;
  }
  return 0;
}

// Waits for all the children, even after one has failed, and returns how many did not exit with 0.
// A child killed by a signal counts as a failure.
int WaitAll(const std::vector<pid_t>& pids) {
  int failures = 0;
  for (pid_t pid : pids) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failures;
    }
  }
  return failures;
}

std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t i = 0; i < bytes.size(); i += MessageRecordSize) {
    out.push_back(bytes.substr(i, MessageRecordSize));
  }
  return out;
}

// The file does not exist yet, so the eight writers also race to create it. Eight times 200
// records is 1600; with exactly that length and 1600 different keys, each record is there once.
TEST_F(DataFileTest, ConcurrentAppendsLoseAndTearNothing) {
  std::vector<pid_t> pids;
  for (int w = 0; w < 8; ++w) pids.push_back(Spawn(AppendMany, w));
  ASSERT_EQ(0, WaitAll(pids));
  std::string bytes = ReadBytes(MessageFileName);
  ASSERT_EQ(1600u * MessageRecordSize, bytes.size());
  std::set<int> keys;
  for (const std::string& r : Split(bytes)) {
    ASSERT_TRUE(Whole(r));
    keys.insert(Key(r));
  }
  EXPECT_EQ(1600u, keys.size());
}

// What is in the file and what the remover logged must together be the 1600 appended records, with
// none in both. A record appended to a version just being replaced would be missing; one brought
// back by a removal would fail the insert. 1600 - 60 leaves 1540.
TEST_F(DataFileTest, ConcurrentAppendsAndRemovalsLoseAndTearNothing) {
  std::vector<pid_t> pids;
  for (int w = 0; w < 8; ++w) pids.push_back(Spawn(AppendMany, w));
  pids.push_back(Spawn(RemoveMany, 60));
  ASSERT_EQ(0, WaitAll(pids));

  std::string bytes = ReadBytes(MessageFileName);
  ASSERT_EQ(0u, bytes.size() % MessageRecordSize);
  std::set<int> seen;
  for (const std::string& r : Split(bytes)) {
    ASSERT_TRUE(Whole(r));
    EXPECT_TRUE(seen.insert(Key(r)).second);
  }
  for (const std::string& r : Split(ReadBytes("removed.log"))) {
    ASSERT_TRUE(Whole(r));
    EXPECT_TRUE(seen.insert(Key(r)).second) << "removed and still there";
  }
  EXPECT_EQ(1600u, seen.size());
  EXPECT_EQ(1540u * MessageRecordSize, bytes.size());
}

// Reads the whole file over and over; fails on a record out of order or torn,
// or a length that is not whole records.
int ReadWhileRemoved(int) {
  // The round limit ends the loop even if "done" is never written.
  for (int round = 0; round < 2000 && !fs::exists("done"); ++round) {
    DataFile f;
    std::string err;
    if (!DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) return 2;
    int count = DataFileCount(f);
    if (DosLength(f.fd) % MessageRecordSize != 0) return 3;
    int last = -1;
    std::string r(MessageRecordSize, ' ');
    for (int i = 1; i <= count; ++i) {
      // The records were laid down with rising keys and a removal keeps their order, so a key not
      // above the last one means that two versions were mixed or a record was read twice.
      if (!DataFileRead(f, i, r.data(), &err) || !Whole(r) || Key(r) <= last) return 4;
      last = Key(r);
    }
    DataFileClose(&f);
  }
  return 0;
}

TEST_F(DataFileTest, ReaderDuringRemovalsSeesAWholeOldOrNewFile) {
  std::string bytes;
  for (int k = 0; k < 300; ++k) bytes += Tagged(0, k);
  WriteBytes(MessageFileName, bytes);
  pid_t reader = Spawn(ReadWhileRemoved, 0);
  for (int i = 0; i < 100; ++i) {
    std::string err;
    // The file holds 300 - i records at this point, so the remainder plus 1 is a valid number. The
    // removals jump about instead of going in order: i = 0 removes record 1, i = 1 record 38, i =
    // 99 record 46.
    ASSERT_TRUE(RemoveRecord(MessageFileName, MessageRecordSize, 1 + (i * 37) % (300 - i), &err))
        << err;
  }
  WriteBytes("done", "");
  EXPECT_EQ(0, WaitAll({reader}));
  EXPECT_EQ(200u * MessageRecordSize, ReadBytes(MessageFileName).size());
}

// Counts and reads the last record over and over while others append: the
// record a count includes is always whole, never one still being written.
int ReadWhileAppended(int) {
  for (int round = 0; round < 20000 && !fs::exists("done"); ++round) {
    DataFile f;
    std::string err;
    if (!DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) return 2;
    int count = DataFileCount(f);
    std::string r(MessageRecordSize, ' ');
    if (count > 0 && (!DataFileRead(f, count, r.data(), &err) || !Whole(r))) return 4;
    DataFileClose(&f);
  }
  return 0;
}

// The reader starts before the writers, so it also meets a missing or empty file, where a count of
// 0 skips the read.
TEST_F(DataFileTest, ReaderDuringAppendsCountsOnlyWholeRecords) {
  pid_t reader = Spawn(ReadWhileAppended, 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) writers.push_back(Spawn(AppendMany, w));
  // Checked without stopping the test, so that "done" is still written and the reader still waited
  // for when a writer fails.
  EXPECT_EQ(0, WaitAll(writers));
  WriteBytes("done", "");
  EXPECT_EQ(0, WaitAll({reader}));
}

// What the other user finds: a read-only item file read, a missing message
// file in a read-only directory empty; "" when so.
std::string ReadOnlyFilesAsOtherUser() {
  DataFile f;
  std::string err;
  if (DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) return "opened for writing";
  if (err != "Swapola.Dat: Permission denied") return err;
  if (!DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) return err;
  std::string r(ItemRecordSize, ' ');
  bool read =
      DataFileCount(f) == 2 && DataFileRead(f, 2, r.data(), &err) && r == Rec(2, ItemRecordSize);
  DataFileClose(&f);
  if (!read) return "not read: " + err;
  if (!DataFileOpenRead(&f, MessageFileName, MessageRecordSize, &err)) return err;
  std::string m(MessageRecordSize, ' ');
  // A file that is missing and cannot be created opens successfully, but without a descriptor: it
  // counts 0 records, reads fail and nothing is made on disk.
  bool empty = f.fd < 0 && DataFileCount(f) == 0 && !DataFileRead(f, 1, m.data(), &err) &&
               !DosFileExists(MessageFileName);
  DataFileClose(&f);
  return empty ? "" : "the missing file is not empty";
}

TEST_F(DataFileTest, ReadOnlyOpenReadsWhatTheUserMayNotWrite) {
  WriteBytes(ItemFileName, Recs({1, 2}, ItemRecordSize));
  ReadOnlyForOtherUser(ItemFileName);
  ReadOnlyForOtherUser(".");
  EXPECT_EQ("", AsOtherUser(ReadOnlyFilesAsOtherUser));
  // Where the directory allows, a missing file is made.
  chmod(".", 0700);
  DataFile f;
  std::string err;
  ASSERT_TRUE(DataFileOpenRead(&f, MessageFileName, MessageRecordSize, &err)) << err;
  EXPECT_TRUE(f.fd >= 0);
  DataFileClose(&f);
  EXPECT_EQ((std::vector<std::string>{"Swapola.Dat", "Swapola.Msg"}), Entries());
}

// The data files on a full disk: "filler" takes every free page, so a write
// fails once the last page of its file is full.
class DataFileFullDiskTest : public SmallDiskTest {};

// Part of the record fits before the disk is full, and it has to be cut off again. With 4096-byte
// pages, 44 items take 16148 bytes and leave 236 in the last page; 16384 / 367 is 44.6, which
// would count as 45. Four messages take 3320 bytes, and 4096 / 830 is 4.9, which would count as 5.
TEST_F(DataFileFullDiskTest, FailedAppendLeavesTheFileAsItWas) {
  // Counts chosen so that what still fits in the last page is more than half
  // a record, which the rounded count would take for one more record.
  struct Row {
    const char* name;
    int size;
    int count;
  } rows[] = {{ItemFileName, ItemRecordSize, 44}, {MessageFileName, MessageRecordSize, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string before;
    for (int i = 1; i <= row.count; ++i) before += Rec(i, row.size);
    WriteBytes(row.name, before);
    ASSERT_TRUE(SmallDiskFill("filler"));
    DataFile f;
    std::string err;
    int n = 0;
    ASSERT_TRUE(DataFileOpen(&f, row.name, row.size, &err)) << err;
    EXPECT_FALSE(DataFileAppend(&f, Rec(9, row.size).data(), &n, &err));
    EXPECT_EQ(std::string(row.name) + ": No space left on device", err);
    EXPECT_EQ(row.count, DataFileCount(f));
    EXPECT_EQ(before, ReadBytes(row.name));
    // A record write one past the end fails the same way.
    EXPECT_FALSE(DataFileWrite(&f, row.count + 1, Rec(9, row.size).data(), &err));
    EXPECT_EQ(before, ReadBytes(row.name));

    // With space free again the same opening must still work, and the record gets the number the
    // failed attempt would have had.
    fs::remove("filler");
    ASSERT_TRUE(DataFileAppend(&f, Rec(9, row.size).data(), &n, &err)) << err;
    EXPECT_EQ(row.count + 1, n);
    DataFileClose(&f);
    EXPECT_EQ(before + Rec(9, row.size), ReadBytes(row.name));
    fs::remove(row.name);
  }
}

// The earlier scratch file has to survive as well: it may be replaced only once a complete copy of
// the old contents exists, or a failed removal would destroy the last one kept.
TEST_F(DataFileFullDiskTest, FailedRemovalLeavesTheFilesAsTheyWere) {
  std::string before;
  for (int i = 1; i <= 40; ++i) before += Rec(i);
  // The new version beside the data file finds no room; or, with the data
  // file on another disk through a link, the copy of the old contents does not.
  const std::string outside = (dir_ / "Swapola.Msg").string();
  struct Row {
    const char* name;
    std::string real;
  } rows[] = {{"on this disk", MessageFileName}, {"linked from another disk", outside}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // remove_all deletes a symbolic link itself and not what it points to, so the file outside is
    // removed separately at the end of each row.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    WriteBytes(row.real, before);
    if (row.real != MessageFileName) fs::create_symlink(row.real, MessageFileName);
    WriteBytes(ScratchFileName, "the old message file");
    ASSERT_TRUE(SmallDiskFill("filler"));
    std::string err;
    EXPECT_FALSE(RemoveRecord(MessageFileName, MessageRecordSize, 1, &err));
    EXPECT_NE(std::string::npos, err.find("No space left on device")) << err;
    EXPECT_EQ(before, ReadBytes(row.real));
    EXPECT_EQ("the old message file", ReadBytes(ScratchFileName));
    EXPECT_EQ((std::vector<std::string>{"Swapola.$$$", "Swapola.Msg", "filler"}), Entries());
    fs::remove(outside);
  }
}

// Putting the new version in place under the link's own name would turn the link into a plain file
// and leave the shared one unchanged. The link therefore has to be followed to its end, the new
// version built there, and the scratch copy kept as a plain file in the current directory.
TEST_F(DataFileTest, RemovalThroughALinkRewritesTheFileItLeadsTo) {
  fs::create_directories("shared");
  const std::string real = "shared/Messages";
  const std::string abs = (dir_ / real).string();
  struct Row {
    const char* name;
    std::string link;   // what Swapola.Msg points to
    std::string other;  // a second link in the way, "" for none
  } rows[] = {
      {"relative", "shared/Messages", ""},
      {"absolute", abs, ""},
      {"through a second link", "shared/again", "shared/again"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all("shared");
    fs::create_directories("shared");
    for (const char* name : {MessageFileName, ScratchFileName}) fs::remove(name);
    WriteBytes(real, Recs({1, 2, 3}));
    // A relative target is resolved from the directory of the link that holds it, so "Messages" in
    // shared/again means shared/Messages and not a file in the current directory.
    if (!row.other.empty()) fs::create_symlink("Messages", row.other);
    fs::create_symlink(row.link, MessageFileName);
    std::string err;
    ASSERT_TRUE(RemoveRecord(MessageFileName, MessageRecordSize, 2, &err)) << err;
    EXPECT_TRUE(fs::is_symlink(MessageFileName));
    EXPECT_EQ(row.link, fs::read_symlink(MessageFileName).string());
    EXPECT_EQ(Recs({1, 3}), ReadBytes(real));
    EXPECT_FALSE(fs::is_symlink(ScratchFileName));
    EXPECT_EQ(Recs({1, 2, 3}), ReadBytes(ScratchFileName));
    EXPECT_EQ((std::vector<std::string>{"Swapola.$$$", "Swapola.Msg", "shared"}), Entries());
    size_t inShared = static_cast<size_t>(std::distance(fs::directory_iterator("shared"), {}));
    // One entry for the message file and one for the second link where there is one; more would
    // mean a temporary file was left beside the real file.
    EXPECT_EQ(row.other.empty() ? 1u : 2u, inShared);
    // An append through the link reaches the new version.
    DataFile f;
    int n = 0;
    ASSERT_TRUE(DataFileOpen(&f, MessageFileName, MessageRecordSize, &err)) << err;
    ASSERT_TRUE(DataFileAppend(&f, Rec(4).data(), &n, &err)) << err;
    DataFileClose(&f);
    EXPECT_EQ(Recs({1, 3, 4}), ReadBytes(real));
  }
}

// AppendMany and RemoveMany from node directory "nodeA" or "nodeB", whose
// message file is a link to the one of "shared".
int AppendManyFromA(int writer) { return chdir("nodeA") == 0 ? AppendMany(writer) : 2; }
int AppendManyFromB(int writer) { return chdir("nodeB") == 0 ? AppendMany(writer) : 2; }
int RemoveManyFromB(int times) { return chdir("nodeB") == 0 ? RemoveMany(times) : 2; }

// The two nodes reach one file by different paths, one through a relative link and one through an
// absolute one. Exclusion tied to the path or to the node's own directory would let an append and
// a removal overlap and lose records.
TEST_F(DataFileTest, NodesSharingAFileThroughLinksExcludeEachOther) {
  for (const char* dir : {"shared", "nodeA", "nodeB"}) fs::create_directory(dir);
  // Made beforehand so that both links lead to an existing file when the processes start.
  WriteBytes("shared/Swapola.Msg", "");
  fs::create_symlink("../shared/Swapola.Msg", "nodeA/Swapola.Msg");
  fs::create_symlink(dir_ / "shared/Swapola.Msg", "nodeB/Swapola.Msg");
  std::vector<pid_t> pids;
  for (int w = 0; w < 8; ++w) pids.push_back(Spawn(w % 2 ? AppendManyFromA : AppendManyFromB, w));
  pids.push_back(Spawn(RemoveManyFromB, 60));
  ASSERT_EQ(0, WaitAll(pids));

  EXPECT_TRUE(fs::is_symlink("nodeA/Swapola.Msg"));
  EXPECT_TRUE(fs::is_symlink("nodeB/Swapola.Msg"));
  std::string bytes = ReadBytes("shared/Swapola.Msg");
  std::set<int> seen;
  for (const std::string& r : Split(bytes)) {
    ASSERT_TRUE(Whole(r));
    EXPECT_TRUE(seen.insert(Key(r)).second);
  }
  for (const std::string& r : Split(ReadBytes("nodeB/removed.log"))) {
    EXPECT_TRUE(seen.insert(Key(r)).second) << "removed and still there";
  }
  EXPECT_EQ(1600u, seen.size());
  EXPECT_EQ(1540u * MessageRecordSize, bytes.size());
}

// Records 1..count of `f` as one text, each read by number.
std::string ReadAllRecords(const DataFile& f, int count, int size) {
  std::string all;
  std::string r(static_cast<size_t>(size), ' ');
  std::string err;
  for (int n = 1; n <= count; ++n) {
    if (!DataFileRead(f, n, r.data(), &err)) return "failed at " + std::to_string(n) + ": " + err;
    all += r;
  }
  return all;
}

// Both ends are included: ItemsNumbered(1, 10) is ten records.
std::string ItemsNumbered(int from, int to) {
  std::string bytes;
  for (int i = from; i <= to; ++i) bytes += Rec(i, ItemRecordSize);
  return bytes;
}

// Reads the same file one record at a time, many at once into the caller's memory, and all at hand
// through DataFileTakeRecords. The three ways must agree on the count, on the blank fill of a
// fragment and on what is past the end. The half is 367 / 2 + 1 = 184 bytes, just over half a
// record, so it counts as one more.
TEST_F(DataFileTest, BufferedReadsGiveEveryRecordOfFilesOfEveryLength) {
  // 500 records cross several read blocks.
  const std::string half(ItemRecordSize / 2 + 1, 'h');
  struct Row {
    const char* name;
    std::string bytes;
    int count;
    std::string records;  // what reading 1..count gives
  } rows[] = {
      {"empty", "", 0, ""},
      {"one record", Rec(1, ItemRecordSize), 1, Rec(1, ItemRecordSize)},
      {"k records", ItemsNumbered(1, 500), 500, ItemsNumbered(1, 500)},
      {"k and a half: the fragment is one more, blank-filled", ItemsNumbered(1, 500) + half, 501,
       ItemsNumbered(1, 500) + half + std::string(ItemRecordSize - half.size(), ' ')},
      {"k and a bit: the fragment is left out", ItemsNumbered(1, 500) + "xyz", 500,
       ItemsNumbered(1, 500)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(ItemFileName, r.bytes);
    DataFile f;
    std::string err;
    ASSERT_TRUE(DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) << err;
    ASSERT_EQ(r.count, DataFileCount(f));
    EXPECT_EQ(r.records, ReadAllRecords(f, r.count, ItemRecordSize));
    // Backwards too, as the browse steps.
    std::string one(ItemRecordSize, ' ');
    // The step of 97 visits 500, 403, 306, 209, 112 and 15, jumping back further than one record
    // at a time. With no records the loop does not run.
    for (int n = r.count; n >= 1; n -= 97) {
      ASSERT_TRUE(DataFileRead(f, n, one.data(), &err)) << err;
      EXPECT_EQ(r.records.substr(static_cast<size_t>(n - 1) * ItemRecordSize, ItemRecordSize), one);
    }
    EXPECT_FALSE(DataFileRead(f, r.count + 1, one.data(), &err));
    EXPECT_EQ(std::string(ItemRecordSize, ' '), one);
    // Many at once, straight into the caller's memory: all of them, and the
    // last three (across the end of a read block, and the fragment).
    std::string all(r.records.size(), '?');
    ASSERT_TRUE(DataFileReadRecords(f, 1, r.count, all.data(), &err)) << err;
    EXPECT_EQ(r.records, all);
    if (r.count >= 3) {
      std::string three(3 * ItemRecordSize, '?');
      ASSERT_TRUE(DataFileReadRecords(f, r.count - 2, 3, three.data(), &err)) << err;
      EXPECT_EQ(r.records.substr(r.records.size() - three.size()), three);
      // One past the count is no record: nothing read, all blanks.
      EXPECT_FALSE(DataFileReadRecords(f, r.count - 1, 3, three.data(), &err));
      EXPECT_EQ(std::string(three.size(), ' '), three);
    }
    // All at hand at once: mapped from a whole file, read where the file
    // ends in part of a record, the same records either way; and no more
    // than asked for.
    for (int most : {r.count, 7}) {
      SCOPED_TRACE(most);
      DataFileRecords held;
      ASSERT_TRUE(DataFileTakeRecords(f, most, &held, &err)) << err;
      const int want = std::min(most, r.count);
      EXPECT_EQ(want, held.count);
      EXPECT_EQ(r.records.substr(0, static_cast<size_t>(want) * ItemRecordSize),
                std::string(held.at, static_cast<size_t>(want) * ItemRecordSize));
      // Whether mapping is possible depends on the records asked for, not on the whole file. With
      // the half fragment, taking all 501 needs bytes the file does not have and is read, while
      // taking 7 is mapped. The "xyz" tail lies outside its 500 records, so that file is mapped
      // both times.
      const bool wholeRecords = static_cast<size_t>(want) * ItemRecordSize <= r.bytes.size();
      EXPECT_EQ(want > 0 && wholeRecords, held.mapped > 0);
      EXPECT_TRUE(DataFileDropRecords(f, &held, &err)) << err;
    }
    DataFileClose(&f);
  }
}

// A removal puts a new file in place and leaves open ones whole, but a program that shortens the
// file itself changes it under its readers. Both ways of taking many records must then report
// failure instead of passing on part of the data.
TEST_F(DataFileTest, RecordsReadFromAFileCutShortMeanwhileAreNotTrusted) {
  // Another program copies a shorter file over the item file in place.
  WriteBytes(ItemFileName, ItemsNumbered(1, 300));
  DataFile f;
  std::string err;
  ASSERT_TRUE(DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) << err;
  ASSERT_EQ(300, DataFileCount(f));
  // The count of 300 was taken before the cut, so the request is within range and the shortage
  // shows only while reading. The ten records still there are blanked in the caller's memory along
  // with the rest.
  ASSERT_EQ(0, truncate(ItemFileName, 10 * ItemRecordSize));
  std::string seen(300 * ItemRecordSize, '?');
  EXPECT_FALSE(DataFileReadRecords(f, 1, 300, seen.data(), &err));
  EXPECT_NE(std::string::npos, err.find("cut short by another program")) << err;
  EXPECT_EQ(std::string(seen.size(), ' '), seen);
  // Taken all at once before it was cut: what is gone reads as zeros, and
  // letting them go tells.
  WriteBytes(ItemFileName, ItemsNumbered(1, 300));
  ASSERT_TRUE(DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) << err;
  DataFileRecords held;
  ASSERT_TRUE(DataFileTakeRecords(f, MaxRecordCount, &held, &err)) << err;
  ASSERT_GT(held.mapped, 0);
  ASSERT_EQ(0, truncate(ItemFileName, 10 * ItemRecordSize));
  // Copies all 300 records, 110100 bytes, though the file now ends at 3670. Touching a mapped page
  // wholly past the end of a file normally raises SIGBUS, so getting past this line is part of the
  // test.
  std::string mapped(held.at, 300 * ItemRecordSize);
  EXPECT_EQ(ItemsNumbered(1, 10), mapped.substr(0, 10 * ItemRecordSize));
  // Letting the records go is where the cut is reported, so whatever was worked out from them can
  // be relied on only after this call succeeds.
  EXPECT_FALSE(DataFileDropRecords(f, &held, &err));
  EXPECT_NE(std::string::npos, err.find("cut short by another program")) << err;
  DataFileClose(&f);
}

// Numbers its records 301 to 310, so they carry on from the 300 the scan test lays down and the
// result equals ItemsNumbered(1, 310).
int AppendTen(int) {
  DataFile f;
  std::string err;
  if (!DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) return 2;
  for (int i = 301; i <= 310; ++i) {
    int n = 0;
    if (!DataFileAppend(&f, Rec(i, ItemRecordSize).data(), &n, &err)) return 3;
  }
  DataFileClose(&f);
  return 0;
}

int RemoveFirst(int) {
  std::string err;
  return RemoveRecord(ItemFileName, ItemRecordSize, 1, &err) ? 0 : 2;
}

// Stops halfway through a scan, lets another process change the file, then finishes on the same
// opening. An append grows the file that is open; a removal puts another file under the name. In
// both cases records 1 to 300 must read as they were when the count was taken.
TEST_F(DataFileTest, ScanSeesWhatItsCountSaysWhatEverOthersDoMeanwhile) {
  struct Row {
    const char* name;
    int (*other)(int);
    int recount;      // the count taken again afterwards, on the same opening
    int reopenCount;  // and on a new one
  } rows[] = {
      // Appended records come after the count: not seen until it is taken again.
      {"appends", AppendTen, 310, 310},
      // The removal puts a new version in place; the opening goes on reading the
      // old file, whole.
      {"a removal", RemoveFirst, 300, 299},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(ItemFileName, ItemsNumbered(1, 300));
    DataFile f;
    std::string err;
    ASSERT_TRUE(DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) << err;
    ASSERT_EQ(300, DataFileCount(f));
    std::string seen = ReadAllRecords(f, 150, ItemRecordSize);
    DataFileRecords held;
    ASSERT_TRUE(DataFileTakeRecords(f, MaxRecordCount, &held, &err)) << err;
    // The other process has finished before the scan goes on, so the outcome does not depend on
    // timing.
    ASSERT_EQ(0, WaitAll({Spawn(r.other, 0)}));
    // Records read many at once, or taken all at once and held meanwhile,
    // are the old file's too.
    std::string all(300 * ItemRecordSize, '?');
    ASSERT_TRUE(DataFileReadRecords(f, 1, 300, all.data(), &err)) << err;
    EXPECT_EQ(ItemsNumbered(1, 300), all);
    EXPECT_EQ(ItemsNumbered(1, 300), std::string(held.at, 300 * ItemRecordSize));
    EXPECT_TRUE(DataFileDropRecords(f, &held, &err)) << err;
    std::string rest(ItemRecordSize, ' ');
    for (int n = 151; n <= 300; ++n) {
      ASSERT_TRUE(DataFileRead(f, n, rest.data(), &err)) << err;
      seen += rest;
    }
    EXPECT_EQ(ItemsNumbered(1, 300), seen);
    // Refused even where record 301 is already in the file: the count taken earlier sets the limit
    // until DataFileCount is called again on the next line.
    EXPECT_FALSE(DataFileRead(f, 301, rest.data(), &err));
    ASSERT_EQ(r.recount, DataFileCount(f));
    if (r.recount > 300) {
      EXPECT_EQ(ItemsNumbered(1, 310), ReadAllRecords(f, 310, ItemRecordSize));
    }
    DataFileClose(&f);
    // Only a new opening sees the version the removal put in place, with 299 records. The old
    // opening still counted 300.
    ASSERT_TRUE(DataFileOpenRead(&f, ItemFileName, ItemRecordSize, &err)) << err;
    EXPECT_EQ(r.reopenCount, DataFileCount(f));
    DataFileClose(&f);
  }
}

}  // namespace
