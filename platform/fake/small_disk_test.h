#pragma once
// A small disk of a test's own to run out of space on: a tmpfs mounted in a
// mount namespace private to the test process and what it starts, so that
// nothing of it shows outside. Mounting needs root; a test skips where it is
// refused. Header only, so that every test binary can use it.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fake/temp_dir_test.h"

/// Mounts a tmpfs of `bytes` (whole pages of 4096) on the existing directory
/// `dir`. "" when mounted, else why not.
inline std::string SmallDiskMount(const std::string& dir, size_t bytes) {
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + strerror(errno);
  // Nothing mounted from here on reaches the namespace the test came from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("mount --make-rprivate /: ") + strerror(errno);
  }
  std::string options = "size=" + std::to_string(bytes);
  if (mount("swapola-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return "mount -t tmpfs " + dir + ": " + strerror(errno);
  }
  return "";
}

/// Takes the disk away again (its files go with it).
inline void SmallDiskUnmount(const std::string& dir) { umount2(dir.c_str(), MNT_DETACH); }

/// Fills the disk that holds `path` with a file of that name, in whole pages:
/// afterwards a write that needs one more page fails, while the last page of
/// every other file still takes what fits in it. False when the disk did not
/// fill up.
inline bool SmallDiskFill(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  char page[4096];
  memset(page, 'f', sizeof(page));
  while (write(fd, page, sizeof(page)) == static_cast<ssize_t>(sizeof(page))) {
  }
  bool full = errno == ENOSPC;
  close(fd);
  return full;
}

/// TempDirTest with a small disk of 64 KiB mounted on its "disk" directory,
/// which the test runs in; skipped where mounting is refused.
class SmallDiskTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory("disk");
    std::string why = SmallDiskMount("disk", 64 * 1024);
    if (!why.empty()) GTEST_SKIP() << "no disk of our own to fill: " << why;
    mounted_ = true;
    std::filesystem::current_path("disk");
  }
  void TearDown() override {
    std::filesystem::current_path(dir_);
    if (mounted_) SmallDiskUnmount("disk");
    TempDirTest::TearDown();
  }
  bool mounted_ = false;
};
