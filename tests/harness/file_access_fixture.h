#pragma once
// The fixture of the whole-program tests of the data files where the file
// system has a say: the door and swsysop on a fixed day, small disks mounted
// below the test's directory, the programs run as a user who owns none of the
// files. Everything is undone at the end, read-only directories included.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/other_user_test.h"
#include "platform/fake/small_disk_test.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

/// Ten times as fast on a fixed day: the notices and pauses cost little, and
/// the ads of early January are old enough for a purge of 30 days.
inline const std::vector<std::string> FixedDayClock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

constexpr const char* SysopTitle = "Swapola v2.2 - SysOp Editor Program";
constexpr const char* SysopMenuTitle = "Make your selection, or [ESC] to quit";

class FileAccessTest : public DoorProgramTest {
 protected:
  Program sysop;
  std::vector<std::string> disks;  ///< mounted below the test's directory
  std::string skipWhy;             ///< why the last MountDisk failed

  void TearDown() override {
    ProgramsRunAs(-1, -1, -1);
    Pump(&sysop, 0);
    Stop(&sysop);
    EXPECT_EQ("", SanitizerReport(sysop));
    for (const std::string& d : disks) SmallDiskUnmount(d);
    // A run as the test's own user leaves read-only directories behind.
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path, ec)) {
      if (e.is_directory(ec) && !e.is_symlink(ec)) chmod(e.path().c_str(), 0700);
    }
    chmod(dir.path.c_str(), 0700);
    DoorProgramTest::TearDown();
  }

  std::string Path(const std::string& name) { return dir.path + "/" + name; }

  /// Mounts a small disk on `name` below the test's directory and returns
  /// its path; "" with skipWhy (the test then skips) where mounting is refused.
  std::string MountDisk(const std::string& name) {
    std::string at = Path(name);
    std::filesystem::create_directory(at);
    skipWhy = SmallDiskMount(at, 64 * 1024);
    if (!skipWhy.empty()) return "";
    disks.push_back(at);
    return at;
  }

  /// Unmounts a disk of MountDisk before the test ends.
  void UnmountDisk(const std::string& at) {
    SmallDiskUnmount(at);
    std::erase(disks, at);
  }

  /// The programs started from here on run as the user who owns none of the
  /// test's files: nobody as root, else the test's own user.
  void RunProgramsAsOtherUser() {
    if (OtherUserIsNobody()) {
      ProgramsRunAs(NobodyId, NobodyId, -1);
    } else {
      ProgramsRunAs(static_cast<int>(getuid()), static_cast<int>(getgid()), -1);
    }
  }

  /// Starts the door in `where` (its set-up files written already) and passes
  /// the introduction.
  void StartIn(const std::string& where) {
    StartDoor(&door, where, FixedDayClock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.console);
    SendCaller(&door, "\r");
  }

  /// Leaves a message for the SysOp with the subject `subject`, from the menu.
  void LeaveNote(const std::string& subject) {
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "l");
    ASSERT_TRUE(WaitCaller(&door, "  To: "));
    SendCaller(&door, "Sam Sysop\r" + subject + "\r");
    ASSERT_TRUE(WaitCaller(&door, "   1: "));
    SendCaller(&door, "hello\r\r");
    ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
    SendCaller(&door, "s");
    ASSERT_TRUE(WaitCallerGone(&door, "[S]ave : "));
  }

  /// Starts swsysop in `where` on the fixed day and passes its title screen.
  void StartSysopAt(const std::string& where) {
    StartSysop(&sysop, where, {}, FixedDayClock);
    ASSERT_TRUE(WaitConsole(&sysop, SysopTitle));
    SendConsole(&sysop, "\r");
    ASSERT_TRUE(WaitConsole(&sysop, SysopMenuTitle));
  }
};
