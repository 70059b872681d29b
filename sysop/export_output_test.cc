/*
 * Runs the output calls on real files and compares the finished contents with what went in. The
 * replacement and failure tests also list the directory, since a leftover hidden file would show
 * only there. The failures are provoked in a child process, because OutputFail ends the program
 * that calls it.
 */
#include "sysop/export_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/exit_status.h"
#include "platform/fake/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator promises no order, while callers compare the whole list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using ExportOutputTest = TempDirTest;

TEST_F(ExportOutputTest, TheFileIsReplacedWholeOnlyAtTheEnd) {
  WriteBytes("page.html", "the old page");
  ExportOutput o;
  OutputOpen(&o, "page.html");
  // Ads written into the piece, past a piece's worth, and a text longer
  // than a piece: all of it in the order it came.
  std::string expected;
  // The 66th ad brings the piece to 66,000 bytes, past OutputChunk (65,536), and flushes it; the
  // other 34 stay pending.
  for (int i = 0; i < 100; ++i) {
    std::string ad(1000, static_cast<char>('a' + i % 26));
    std::memcpy(OutputRoom(o), ad.data(), ad.size());
    OutputAdded(&o, OutputRoom(o) + ad.size());
    expected += ad;
  }
  // One byte more than the piece holds: OutputText must flush the pending 34,000 bytes before it
  // writes this directly, or the feed would land ahead of them.
  const std::string feed(OutputPieceRoom + 1, 'f');
  OutputText(&o, feed);
  OutputText(&o, "end");
  expected += feed + "end";
  EXPECT_EQ("the old page", ReadBytes("page.html"));
  EXPECT_EQ(2u, Names(".").size()) << "the new page is written beside the old one";
  OutputFinish(&o);
  EXPECT_EQ(expected, ReadBytes("page.html"));
  EXPECT_EQ(std::vector<std::string>{"page.html"}, Names("."));
}

TEST_F(ExportOutputTest, ANewFileIsMadeReadableByAllLessTheUmask) {
  mode_t old = umask(027);
  ExportOutput o;
  OutputOpen(&o, "page.html");
  // The mode is settled when OutputOpen creates the file, so the umask can go back already: 0644
  // less 027 gives 0640.
  umask(old);
  OutputText(&o, "<html>");
  OutputFinish(&o);
  struct stat st;
  ASSERT_EQ(0, stat("page.html", &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST_F(ExportOutputTest, ALinkStaysAndTheFileItLeadsToIsReplaced) {
  fs::create_directory("www");
  WriteBytes("www/ads.html", "old");
  fs::create_symlink("www/ads.html", "page.html");
  ExportOutput o;
  OutputOpen(&o, "page.html");
  OutputText(&o, "new");
  OutputFinish(&o);
  EXPECT_TRUE(fs::is_symlink("page.html"));
  EXPECT_EQ("new", ReadBytes("www/ads.html"));
  // The hidden file is made in www, beside the link's target, so a leftover would show here.
  EXPECT_EQ(std::vector<std::string>{"ads.html"}, Names("www"));
}

TEST_F(ExportOutputTest, AFailureLeavesTheOldFileAndNothingBesideIt) {
  WriteBytes("page.html", "the old page");
  // Text this long bypasses the piece, so the hidden file already holds data when the failure
  // comes.
  EXPECT_EXIT(
      {
        ExportOutput o;
        OutputOpen(&o, "page.html");
        OutputText(&o, std::string(OutputPieceRoom * 2, 'x'));
        OutputFail(&o, "Swapola.Dat: Input/output error");
      },
      testing::ExitedWithCode(ExitFailure), "swsysop: Swapola.Dat: Input/output error");
  EXPECT_EQ("the old page", ReadBytes("page.html"));
  EXPECT_EQ(std::vector<std::string>{"page.html"}, Names("."));
}

TEST_F(ExportOutputTest, WhatIsNoPlainFileIsNeverReplaced) {
  ASSERT_EQ(0, mkfifo("page.html", 0644));
  ExportOutput o;
  // The refusal comes before a hidden name is set, so Discard has nothing to delete.
  EXPECT_EXIT(OutputOpen(&o, "page.html"), testing::ExitedWithCode(ExitFailure),
              "swsysop: page.html: Is a named pipe");
  EXPECT_TRUE(fs::is_fifo("page.html"));
  EXPECT_EQ(std::vector<std::string>{"page.html"}, Names("."));
}

}  // namespace
