#include "platform/file_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/fake/temp_dir_test.h"

namespace {

class FileMapTest : public TempDirTest {
 protected:
  // Writes `bytes` to a new file and maps all of it; nullptr on failure.
  const char* MapNewFile(const std::string& bytes) {
    if (fd_ >= 0) close(fd_);
    WriteBytes("f", bytes);
    fd_ = open("f", O_RDONLY);
    std::string err;
    const char* at = fd_ < 0 ? nullptr : FileMapRead(fd_, static_cast<int64_t>(bytes.size()), &err);
    EXPECT_NE(nullptr, at) << err;
    return at;
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    TempDirTest::TearDown();
  }
  int fd_ = -1;
};

// Several pages, so that a file cut short leaves some mapped and some not.
const std::string Bytes = [] {
  std::string s(5 * 4096 + 100, ' ');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}();

TEST_F(FileMapTest, MapsTheFileAndOneMappingAtATime) {
  const char* at = MapNewFile(Bytes);
  ASSERT_NE(nullptr, at);
  EXPECT_EQ(Bytes, std::string(at, Bytes.size()));
  std::string err;
  EXPECT_EQ(nullptr, FileMapRead(fd_, 10, &err));
  EXPECT_TRUE(FileUnmap(at, static_cast<int64_t>(Bytes.size())));
  // Once let go, the next may be made.
  at = FileMapRead(fd_, 10, &err);
  ASSERT_NE(nullptr, at) << err;
  EXPECT_TRUE(FileUnmap(at, 10));
}

TEST_F(FileMapTest, AFileCutShortUnderTheMappingReadsAsZerosAndIsTold) {
  // Another program empties the file, or copies a shorter one over it in
  // place: the bytes it no longer has are no bus error, and the reader learns.
  for (int64_t keep : {int64_t{0}, int64_t{4096 + 7}}) {
    SCOPED_TRACE(keep);
    const char* at = MapNewFile(Bytes);
    ASSERT_NE(nullptr, at);
    ASSERT_EQ(0, truncate("f", keep));
    std::string seen(at, Bytes.size());
    EXPECT_EQ(Bytes.substr(0, static_cast<size_t>(keep)),
              seen.substr(0, static_cast<size_t>(keep)));
    EXPECT_EQ(std::string(Bytes.size() - 2 * 4096, '\0'), seen.substr(2 * 4096));
    EXPECT_FALSE(FileUnmap(at, static_cast<int64_t>(Bytes.size())));
  }
}

}  // namespace
