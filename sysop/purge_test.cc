/*
 * Checks which ads a purge keeps, the progress text, and what is on disk after a purge succeeds or
 * fails. File tests build item files from raw record bytes, run PurgeItems and compare what they
 * read back. The tests that take away disk space or write permission purge in a child process, so
 * those limits never reach the test program itself.
 */
#include "sysop/purge.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/fake/temp_dir_test.h"
#include "sysop/console.h"
#include "sysop/day_number.h"

namespace {

// Gives the record's raw bytes, so joined results form an item file. BlankItem comes first to give
// the fields not set here defined content.
std::string Ad(const std::string& name, const std::string& date) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, "JOHN SMITH");
  SetField(r.DateEntered, date);
  SetField(r.ItemName, name);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// A tail shorter than one record is passed over, so damage there shows only when bytes are
// compared.
std::vector<std::string> Names(const std::string& bytes) {
  std::vector<std::string> names;
  for (size_t at = 0; at + ItemRecordSize <= bytes.size(); at += ItemRecordSize) {
    ItemRecord r;
    bytes.copy(reinterpret_cast<char*>(&r), ItemRecordSize, at);
    names.push_back(FieldTrimmed(r.ItemName));
  }
  return names;
}

class Purge : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Console settings are global and would carry over from one test to the next.
    ResetSysopConsole();
  }
};

PurgeRule ByDate(const std::string& date) {
  PurgeRule r;
  r.date = date;
  return r;
}

PurgeRule ByDays(const std::string& today, int days) {
  PurgeRule r;
  r.byDays = true;
  r.today = DayNumber(today);
  r.days = days;
  return r;
}

// In a child: purges with files limited to `bytes`; exits 0 when the purge
// reported the failure.
void PurgeOnFullDisk(rlim_t bytes) {
  // Past the limit the kernel sends SIGXFSZ, which would end the child; ignored, it lets the write
  // fail with an error PurgeItems can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string err;
  bool done = PurgeItems(ByDate("01-01-1980"), false, &err);
  std::exit(done ? 2 : 0);
}

}  // namespace

// The cut-off day itself goes (d), the day after stays (e). As plain text "02-01-1990" and
// "12-20-1990" sort after "01-15-1991", so a and b catch a comparison that doesn't put the year
// first.
TEST_F(Purge, ByDateKeepsOnlyLaterAdsInOrder) {
  WriteBytes("Swapola.Dat", Ad("a", "02-01-1990") + Ad("b", "12-20-1990") + Ad("c", "01-14-1991") +
                                Ad("d", "01-15-1991") + Ad("e", "01-16-1991") +
                                Ad("f", "02-01-1991"));
  std::string err;
  ASSERT_TRUE(PurgeItems(ByDate("01-15-1991"), false, &err)) << err;
  EXPECT_EQ((std::vector<std::string>{"e", "f"}), Names(ReadBytes("Swapola.Dat")));
  EXPECT_FALSE(std::filesystem::exists("Swapola.Tmp"));
}

// An ad stays while its age is below N: with N = -2, age -2 goes and age -3, a date three days
// ahead, stays.
TEST_F(Purge, ByDaysAgeRule) {
  struct Row {
    const char* today;
    int days;
    const char* entered;
    bool kept;
  } rows[] = {
      {"03-01-1992", 30, "01-31-1992", false},  // 30 days old, leap February between
      {"03-01-1992", 30, "02-01-1992", true},   // 29 days old
      {"03-01-1992", 1, "03-01-1992", true},   {"03-01-1992", 1, "02-29-1992", false},
      {"03-01-1992", 0, "03-01-1992", false},  {"03-01-1992", 0, "03-02-1992", true},
      {"03-01-1992", -2, "03-03-1992", false}, {"03-01-1992", -2, "03-04-1992", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.entered) + " N=" + std::to_string(r.days));
    ItemRecord ad;
    BlankItem(&ad);
    SetField(ad.DateEntered, r.entered);
    EXPECT_EQ(r.kept, PurgeKeeps(ByDays(r.today, r.days), ad));
  }
}

// 5 of 8 is 62.5 and gives 62, 7 of 8 is 87.5 and gives 88, 1 of 200 is 0.5 and gives 0.
TEST(ProgressText, RoundsHalvesToEven) {
  struct Row {
    int count;
    std::vector<std::string> lines;
  } rows[] = {
      {3, {" 33% done", " 67% done", "100% done"}},
      {4, {" 25% done", " 50% done", " 75% done", "100% done"}},
      {8,
       {" 12% done", " 25% done", " 38% done", " 50% done", " 62% done", " 75% done", " 88% done",
        "100% done"}},
      {200, {"  0% done", "  1% done"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    for (size_t i = 0; i < r.lines.size(); ++i)
      EXPECT_EQ(r.lines[i], ProgressText(static_cast<int>(i) + 1, r.count));
  }
}

TEST_F(Purge, LeftoverTemporaryFileStopsWithNothingTouched) {
  const std::string items = Ad("a", "01-01-1990") + Ad("b", "01-01-1992");
  WriteBytes("Swapola.Dat", items);
  // Upper case on purpose: the leftover must be found whatever its case, and the error must name
  // it as it stands on disk.
  WriteBytes("SWAPOLA.TMP", "old ads");
  std::string err;
  EXPECT_FALSE(PurgeItems(ByDate("01-01-1991"), true, &err));
  EXPECT_NE(std::string::npos, err.find("SWAPOLA.TMP")) << err;
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
  EXPECT_EQ("old ads", ReadBytes("SWAPOLA.TMP"));
}

TEST_F(Purge, MissingItemFileIsAFailureAndCreatesNothing) {
  std::string err;
  EXPECT_FALSE(PurgeItems(ByDays("01-15-1991", 30), true, &err));
  EXPECT_NE(std::string::npos, err.find("Swapola.Dat")) << err;
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(Purge, FullDiskLeavesTheOldItemFileWhole) {
  // Every ad is later than the child's cut-off of 1980, so the new file would be as large as the
  // old one and must hit the limit.
  std::string items;
  for (int i = 0; i < 200; ++i) items += Ad("ad " + std::to_string(i), "01-01-1992");
  WriteBytes("Swapola.Dat", items);
  // The disk "fills up" after 20 KB: writing the new version must fail.
  EXPECT_EXIT(PurgeOnFullDisk(20000), testing::ExitedWithCode(0), "");
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
  EXPECT_FALSE(std::filesystem::exists("Swapola.Tmp"));
}

TEST_F(Purge, ReadOnlyDirectoryLeavesTheItemFileAsItWas) {
  const std::string items = Ad("a", "01-01-1990") + Ad("b", "01-01-1992");
  WriteBytes("Swapola.Dat", items);
  // Root writes into read-only directories: the purge then runs as nobody.
  const uid_t nobody = 65534;
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(".", nobody, nobody));
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The group changes first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
    chmod(".", 0500);
    std::string err;
    bool purged = PurgeItems(ByDate("01-01-1991"), false, &err);
    chmod(".", 0700);
    // _exit keeps the child from running the exit handlers and flushing the buffers it inherited
    // from the test program.
    _exit(!purged && !err.empty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "purge into a read-only directory";
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
}
