// Both programs where the file system will not take a change: a full disk, a
// read-only file system, a directory or data files the user may not write, a
// data file that is a directory, and links that lead round in a circle or to a
// file not made yet. After every change the data file is byte for byte what it
// was, with the caller or the SysOp told why, or wholly the new version;
// swsysop ends with a status other than 0 on a failure. The disks are small
// tmpfs mounts in a mount namespace of the test's own, skipped where mounting
// is refused.

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/fake/other_user_test.h"
#include "platform/fake/small_disk_test.h"
#include "tests/harness/file_access_fixture.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int ItemSize = 367;
constexpr int MessageSize = 830;

// Twelve ads, one page and more: the new version of any removal needs a page
// of its own. The first is old enough for either purge, the second the caller's.
std::string TwelveItems() {
  std::string bytes;
  for (int i = 1; i <= 12; ++i) {
    bytes += ItemBytes(i == 2 ? "John Smith" : "Al Smithers", i == 1 ? "12-01-1990" : "01-10-1991",
                       "Thing " + std::to_string(i));
  }
  return bytes;
}

// Four messages, the second to the caller.
std::string FourMessages() {
  std::string bytes;
  for (int i = 1; i <= 4; ++i) {
    bytes += MessageBytes("01-10-1991", "Al Smithers", i == 2 ? "John Smith" : "Someone Else",
                          "Note " + std::to_string(i));
  }
  return bytes;
}

std::string WithoutRecord(const std::string& bytes, int size, int n) {
  return bytes.substr(0, static_cast<size_t>((n - 1) * size)) +
         bytes.substr(static_cast<size_t>(n * size));
}

const std::string PostedAd = ItemBytes("John Smith", "01-15-1991", "Bike", {"first line"});

// Every change either program makes to a data file, each from the program's
// start to its end.
enum class Change {
  Post,
  LeaveMessage,
  DoorErase,
  MailCheckDeletion,
  SysopErase,
  SysopDelete,
  SysopPurgeByDays,
  SysopPurgeByDate,
  UnattendedPurgeByDays,
  UnattendedPurgeByDate,
  SysopListing,  ///< no change: swsysop's listing of the ads, which reads only
};

struct ChangeRow {
  const char* name;
  Change change;
  const char* file;   ///< the data file it changes
  std::string after;  ///< the whole new version
};

// Each change on the files TwelveItems() and FourMessages().
std::vector<ChangeRow> Changes(bool appends, bool removals) {
  const std::string items = TwelveItems(), messages = FourMessages();
  std::vector<ChangeRow> rows;
  if (appends) {
    rows.push_back({"posting", Change::Post, "Swapola.Dat", items + PostedAd});
    rows.push_back({"leaving a message", Change::LeaveMessage, "Swapola.Msg", ""});
  }
  if (removals) {
    const std::string lessOwn = WithoutRecord(items, ItemSize, 2);
    const std::string lessOld = WithoutRecord(items, ItemSize, 1);
    const std::string lessMine = WithoutRecord(messages, MessageSize, 2);
    rows.push_back({"the door's erase", Change::DoorErase, "Swapola.Dat", lessOwn});
    rows.push_back(
        {"the mail check's deletion", Change::MailCheckDeletion, "Swapola.Msg", lessMine});
    rows.push_back({"swsysop's erase", Change::SysopErase, "Swapola.Dat", lessOwn});
    rows.push_back({"swsysop's deletion", Change::SysopDelete, "Swapola.Msg", lessMine});
    rows.push_back({"swsysop's purge by days", Change::SysopPurgeByDays, "Swapola.Dat", lessOld});
    rows.push_back({"swsysop's purge by date", Change::SysopPurgeByDate, "Swapola.Dat", lessOld});
    rows.push_back(
        {"the unattended purge by days", Change::UnattendedPurgeByDays, "Swapola.Dat", lessOld});
    rows.push_back(
        {"the unattended purge by date", Change::UnattendedPurgeByDate, "Swapola.Dat", lessOld});
  }
  return rows;
}

// What a program said about a change: the door's file-error line, or what
// swsysop wrote before it ended.
struct Said {
  bool failed = false;  ///< told the user of a failure
  std::string text;     ///< the whole of what it wrote
  int status = 0;       ///< the exit status
};

class FileFaults : public FileAccessTest {
 protected:
  // The set-up and both data files in `where`, afresh.
  void Lay(const std::string& where) {
    WriteDoorSetup(where, visit);
    WriteBytes(where + "/Swapola.Dat", TwelveItems());
    WriteBytes(where + "/Swapola.Msg", FourMessages());
  }

  void EraseOwnAd() {
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
    ASSERT_TRUE(RowStarts(3, "  2. Thing 2"));
    SendCaller(&door, "2\r");
    ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 2 (y/N)? "));
    SendCaller(&door, "y\r");
    ASSERT_TRUE(WaitCallerGone(&door, "Are you SURE"));
  }

  void DeleteOwnMessage() {
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCallerGone(&door, "Do you wish to delete this message"));
  }

  // Past the mail check, its question answered with `answer` if it comes.
  void PassMailCheck(const std::string& answer) {
    for (int waited = 0; waited < 5000; waited += 50) {
      std::string screen = EmulatorText(door.caller);
      if (screen.find("Do you wish to delete this message (Y/n)? ") != std::string::npos) {
        SendCaller(&door, answer);
        return;
      }
      if (screen.find(MenuFooter) != std::string::npos) return;
      Pump(&door, 50);
    }
  }

  // The door in `where`: the change, then back at the menu and out.
  Said RunDoor(const std::string& where, Change change) {
    StartIn(where);
    if (change != Change::MailCheckDeletion) PassMailCheck("n\r");
    switch (change) {
      case Change::Post:
        PostAd(&door, "Bike", "first line");
        break;
      case Change::LeaveMessage:
        LeaveNote("The bike");
        break;
      case Change::DoorErase:
        EraseOwnAd();
        break;
      default:
        DeleteOwnMessage();
        break;
    }
    QuitAtMenu();
    Said said;
    said.text = door.callerBytes;
    said.failed = said.text.find(" File error: ") != std::string::npos;
    said.status = door.exitStatus;
    Stop(&door);
    return said;
  }

  // swsysop in `where`: the change from its menu, or unattended.
  Said RunSysop(const std::string& where, Change change) {
    Said said;
    if (change == Change::UnattendedPurgeByDays || change == Change::UnattendedPurgeByDate) {
      std::vector<std::string> args = {"/D", "30"};
      if (change == Change::UnattendedPurgeByDate) args = {"/P", "12-31-1990"};
      StartSysop(&sysop, where, args, FixedDayClock);
      EXPECT_TRUE(WaitExit(&sysop));
    } else {
      StartSysopAt(where);
      switch (change) {
        case Change::SysopListing:
          SendConsole(&sysop, "a\r");
          break;
        case Change::SysopErase:
          SendConsole(&sysop, "b\r");
          EXPECT_TRUE(WaitConsole(&sysop, "[Max = 12 ]"));
          SendConsole(&sysop, "2\r");
          EXPECT_TRUE(WaitConsole(&sysop, "(Y/N)? "));
          SendConsole(&sysop, "y\r");
          break;
        case Change::SysopDelete:
          SendConsole(&sysop, "d\r");
          EXPECT_TRUE(WaitConsole(&sysop, "Enter the message # to delete (or Enter to quit): "));
          SendConsole(&sysop, "2\r");
          break;
        case Change::SysopPurgeByDays:
          SendConsole(&sysop, "e\r");
          EXPECT_TRUE(WaitConsole(&sysop, "2) Purge by # days"));
          SendConsole(&sysop, "2");
          EXPECT_TRUE(WaitConsole(&sysop, "(Enter quits): "));
          SendConsole(&sysop, "30\r");
          break;
        default:
          SendConsole(&sysop, "e\r");
          EXPECT_TRUE(WaitConsole(&sysop, "2) Purge by # days"));
          SendConsole(&sysop, "1");
          EXPECT_TRUE(WaitConsole(&sysop, "(MM-DD-YYYY): "));
          SendConsole(&sysop, "12-31-1990\r");
          break;
      }
      // Back at the menu, or ended by the failure.
      for (int waited = 0; waited < 5000 && sysop.exitStatus < 0; waited += 50) {
        Pump(&sysop, 50);
        if (EmulatorText(sysop.console).find(SysopMenuTitle) != std::string::npos) break;
      }
      if (sysop.exitStatus < 0) {
        SendConsole(&sysop, "\x1b");
        EXPECT_TRUE(WaitExit(&sysop));
      }
    }
    said.text = sysop.consoleBytes;
    said.status = sysop.exitStatus;
    said.failed = said.status != 0;
    EXPECT_EQ("", SanitizerReport(sysop));
    Stop(&sysop);
    return said;
  }

  Said Run(const std::string& where, Change change) {
    switch (change) {
      case Change::Post:
      case Change::LeaveMessage:
      case Change::DoorErase:
      case Change::MailCheckDeletion:
        return RunDoor(where, change);
      default:
        return RunSysop(where, change);
    }
  }

  // The data file after `said`: untouched and a failure told with `reason`,
  // or the whole new version and nothing told; nothing left beside it.
  void ExpectWholeOrUntouched(const std::string& where, const ChangeRow& row,
                              const std::string& before, const Said& said,
                              const std::string& reason) {
    std::string now = ReadBytes(where + "/" + row.file);
    if (now == before) {
      EXPECT_TRUE(said.failed) << "nothing changed, and nothing was said:\n" << said.text;
      EXPECT_NE(std::string::npos, said.text.find(reason)) << said.text;
    } else {
      // A message's date and sender are the visit's; its bytes are checked by size.
      if (row.after.empty()) {
        EXPECT_EQ(before.size() + MessageSize, now.size());
        EXPECT_EQ(before, now.substr(0, before.size()));
      } else {
        EXPECT_EQ(row.after, now);
      }
      EXPECT_FALSE(said.failed) << said.text;
      EXPECT_EQ(0, said.status);
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(where, ec)) {
      EXPECT_NE('.', e.path().filename().string()[0]) << "left beside the file: " << e.path();
    }
  }
};

// The removals on a full disk are refused whole; with room again they land.
TEST_F(FileFaults, RemovalsOnAFullDiskFailWholeAndLandWithRoom) {
  std::string disk = MountDisk("disk");
  if (disk.empty()) GTEST_SKIP() << "no disk of our own to fill: " << skipWhy;
  for (const ChangeRow& row : Changes(false, true)) {
    SCOPED_TRACE(row.name);
    Lay(disk);
    const std::string before = ReadBytes(disk + "/" + row.file);
    ASSERT_TRUE(SmallDiskFill(disk + "/filler"));
    Said full = Run(disk, row.change);
    EXPECT_EQ(before, ReadBytes(disk + "/" + row.file)) << "no room, yet it changed";
    ExpectWholeOrUntouched(disk, row, before, full, "No space left on device");
    if (row.change != Change::DoorErase && row.change != Change::MailCheckDeletion) {
      EXPECT_NE(0, full.status);
    }

    fs::remove(disk + "/filler");
    Said room = Run(disk, row.change);
    EXPECT_EQ(row.after, ReadBytes(disk + "/" + row.file)) << room.text;
    EXPECT_FALSE(room.failed) << room.text;
    for (const char* name : {"Swapola.Dat", "Swapola.Msg", "Swapola.$$$"})
      fs::remove(disk + "/" + name);
  }
}

TEST_F(FileFaults, ReadOnlyFileSystemRefusesEveryChangeAndStillReads) {
  std::string disk = MountDisk("disk");
  if (disk.empty()) GTEST_SKIP() << "no disk of our own: " << skipWhy;
  Lay(disk);
  // Read-only for root as well.
  ASSERT_EQ(0, mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                     nullptr));
  for (const ChangeRow& row : Changes(true, true)) {
    SCOPED_TRACE(row.name);
    const std::string before = ReadBytes(disk + "/" + row.file);
    Said said = Run(disk, row.change);
    EXPECT_EQ(before, ReadBytes(disk + "/" + row.file));
    ExpectWholeOrUntouched(disk, row, before, said, "Read-only file system");
  }
}

TEST_F(FileFaults, ReadOnlyDirectoryTakesAppendsButNoRemovals) {
  // Data files the other user may write, in a directory they may not.
  Lay(dir.path);
  if (OtherUserIsNobody()) {
    for (const char* name : {"Swapola.Dat", "Swapola.Msg", "swapola.cfg", "DORINFO1.DEF"}) {
      ASSERT_EQ(0, chown(Path(name).c_str(), NobodyId, NobodyId));
    }
  }
  ReadOnlyForOtherUser(dir.path);
  RunProgramsAsOtherUser();
  for (const ChangeRow& row : Changes(true, true)) {
    SCOPED_TRACE(row.name);
    const std::string before = ReadBytes(Path(row.file));
    Said said = Run(dir.path, row.change);
    bool append = row.change == Change::Post || row.change == Change::LeaveMessage;
    EXPECT_EQ(append, ReadBytes(Path(row.file)) != before) << said.text;
    ExpectWholeOrUntouched(dir.path, row, before, said, "Permission denied");
    // The next row starts from the same files.
    WriteBytes(Path(row.file), before);
  }
}

TEST_F(FileFaults, ReadOnlyDataFilesRefuseEveryChange) {
  // A directory the other user may write, with data files they may only read.
  Lay(dir.path);
  if (OtherUserIsNobody()) {
    for (const char* name : {"swapola.cfg", "DORINFO1.DEF"}) {
      ASSERT_EQ(0, chown(Path(name).c_str(), NobodyId, NobodyId));
    }
    ASSERT_EQ(0, chown(dir.path.c_str(), NobodyId, NobodyId));
    ASSERT_EQ(0, chmod(dir.path.c_str(), 0755));
  }
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) ReadOnlyForOtherUser(Path(name));
  RunProgramsAsOtherUser();
  for (const ChangeRow& row : Changes(true, true)) {
    SCOPED_TRACE(row.name);
    const std::string before = ReadBytes(Path(row.file));
    Said said = Run(dir.path, row.change);
    EXPECT_EQ(before, ReadBytes(Path(row.file)));
    ExpectWholeOrUntouched(dir.path, row, before, said, "Permission denied");
  }
}

TEST_F(FileFaults, DataFilesThatAreDirectoriesAreFileErrorsAndStay) {
  WriteDoorSetup(dir.path, visit);
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) {
    fs::create_directory(Path(name));
    WriteBytes(Path(name) + "/kept", "what the directory holds");
  }
  StartIn(dir.path);
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "File error: Swapola.Dat: Is a directory"));
  ASSERT_TRUE(AtMenu());
  PostAd(&door, "Bike", "first line");
  LeaveNote("The bike");
  QuitAtMenu();
  EXPECT_EQ(3u, Count(door.callerBytes, " File error: ")) << door.callerBytes;
  EXPECT_EQ(1u, Count(door.callerBytes, "Swapola.Msg: Is a directory"));

  for (Change change : {Change::SysopListing, Change::UnattendedPurgeByDays}) {
    Said said = RunSysop(dir.path, change);
    EXPECT_NE(0, said.status);
    EXPECT_NE(std::string::npos, said.text.find("Swapola.Dat")) << said.text;
  }
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) {
    EXPECT_TRUE(fs::is_directory(Path(name)));
    EXPECT_EQ("what the directory holds", ReadBytes(Path(name) + "/kept"));
  }
}

TEST_F(FileFaults, LinksInACircleAreFileErrorsAndStayLinks) {
  WriteDoorSetup(dir.path, visit);
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) fs::create_symlink(name, Path(name));
  StartIn(dir.path);
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "Too many levels of symbolic links"));
  ASSERT_TRUE(AtMenu());
  PostAd(&door, "Bike", "first line");
  LeaveNote("The bike");
  QuitAtMenu();
  EXPECT_EQ(3u, Count(door.callerBytes, " File error: ")) << door.callerBytes;

  for (Change change : {Change::SysopListing, Change::UnattendedPurgeByDate}) {
    Said said = RunSysop(dir.path, change);
    EXPECT_NE(0, said.status);
    EXPECT_NE(std::string::npos, said.text.find("Swapola.Dat")) << said.text;
  }
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) {
    std::error_code ec;
    EXPECT_EQ(name, fs::read_symlink(Path(name), ec).string());
  }
}

TEST_F(FileFaults, LinksToFilesNotMadeYetLeadWhereTheyPoint) {
  WriteDoorSetup(dir.path, visit);
  const std::string shared = Path("shared");
  fs::create_directory(shared);
  fs::create_symlink("shared/Items.dat", Path("Swapola.Dat"));
  fs::create_symlink("shared/Messages", Path("Swapola.Msg"));
  // A purge needs an item file to start from, and makes none.
  Said purge = RunSysop(dir.path, Change::UnattendedPurgeByDays);
  EXPECT_NE(0, purge.status);
  EXPECT_FALSE(fs::exists(shared + "/Items.dat"));

  StartIn(dir.path);
  PostAd(&door, "Bike", "first line");
  LeaveNote("The bike");
  QuitAtMenu();
  EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
  EXPECT_EQ(PostedAd, ReadBytes(shared + "/Items.dat"));
  EXPECT_EQ(static_cast<size_t>(MessageSize), ReadBytes(shared + "/Messages").size());
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) EXPECT_TRUE(fs::is_symlink(Path(name)));
}

// A node's links to shared files that are empty for now: the door's file
// test finds no data in them, and leaves them links to the shared files.
TEST_F(FileFaults, LinksToEmptyFilesStayLinks) {
  WriteDoorSetup(dir.path, visit);
  const std::string shared = Path("shared");
  fs::create_directory(shared);
  WriteBytes(shared + "/Items.dat", "");
  WriteBytes(shared + "/Messages", "");
  fs::create_symlink("shared/Items.dat", Path("Swapola.Dat"));
  fs::create_symlink("shared/Messages", Path("Swapola.Msg"));
  StartIn(dir.path);
  ASSERT_TRUE(WaitCaller(&door, "Sorry, no mail to you found..."));
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, there are no records to delete!  Try adding one!"));
  SendCaller(&door, "\r");
  PostAd(&door, "Bike", "first line");
  QuitAtMenu();
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) EXPECT_TRUE(fs::is_symlink(Path(name)));
  EXPECT_EQ(PostedAd, ReadBytes(shared + "/Items.dat"));
  EXPECT_EQ("", ReadBytes(shared + "/Messages"));
}

// Links another local user planted in a door and drop directory that every
// user may write, sticky or not, leading to root-only files elsewhere: no
// change of either program follows them, each is refused with a notice, and
// the files they lead to stay as they were. The directory owner's own links
// there are followed.
TEST_F(FileFaults, LinksPlantedByAnotherUserAreNotFollowed) {
  if (!OtherUserIsNobody()) GTEST_SKIP() << "planting links as another user needs root";
  if (ReadBytes("/proc/sys/fs/protected_symlinks").rfind('1', 0) == 0) {
    // A switch of the whole machine, not of a namespace: it stays as it is.
    std::cout << "fs.protected_symlinks is on here: the kernel refuses the sticky directory's "
                 "links as well; the open directory's rest on the programs alone\n";
  }
  ASSERT_EQ(0, chmod(dir.path.c_str(), 0755));
  const std::string secret = Path("private");
  fs::create_directory(secret);
  ASSERT_EQ(0, chmod(secret.c_str(), 0700));
  const std::string profile = "export PS1='root$ '\n";
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"items", TwelveItems()}, {"messages", FourMessages()}, {"profile", profile}}) {
    WriteBytes(secret + "/" + name, bytes);
    ASSERT_EQ(0, chmod((secret + "/" + name).c_str(), 0600));
  }
  std::string doorSys;
  for (int i = 1; i <= 31; ++i) {
    const char* line = i == 1    ? "COM1:"
                       : i == 2  ? "2400"
                       : i == 3  ? "8"
                       : i == 10 ? "JOHN SMITH"
                       : i == 19 ? "60"
                       : i == 20 ? "GR"
                                 : "";
    doorSys += std::string(line) + "\r\n";
  }
  struct Row {
    const char* name;
    mode_t mode;
  } rows[] = {{"sticky", 01777}, {"open", 0777}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string where = Path(row.name);
    fs::create_directory(where);
    ASSERT_EQ(0, chmod(where.c_str(), row.mode));
    WriteDoorSetup(where, visit);
    WriteBytes(where + "/swapola.cfg",
               where + "\r\nNimbulon BBS\r\n\r\nSam Sysop\r\n\r\nDOORSYS\r\n");
    WriteBytes(where + "/DOOR.SYS", doorSys);
    fs::remove(where + "/DORINFO1.DEF");
    auto plant = [&]() -> std::string {
      for (const char* link : {"Swapola.Dat", "Swapola.Msg", "DORINFO1.DEF"}) {
        std::string to = secret + (link[0] == 'D'   ? "/profile"
                                   : link[8] == 'D' ? "/items"
                                                    : "/messages");
        if (symlink(to.c_str(), (where + "/" + link).c_str()) != 0) {
          return std::string(link) + ": " + strerror(errno);
        }
      }
      return "";
    };
    ASSERT_EQ("", AsOtherUser(plant));

    StartIn(where);
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "b");
    ASSERT_TRUE(WaitCaller(&door, "not followed")) << EmulatorText(door.caller);
    ASSERT_TRUE(AtMenu());
    PostAd(&door, "Bike", "first line");
    LeaveNote("The bike");
    QuitAtMenu();
    // The mail check, browsing, posting and the message: each refused.
    EXPECT_EQ(4u, Count(door.callerBytes, "; not followed")) << door.callerBytes;
    Stop(&door);
    for (Change change : {Change::SysopListing, Change::UnattendedPurgeByDays}) {
      Said said = RunSysop(where, change);
      EXPECT_NE(0, said.status);
      EXPECT_NE(std::string::npos, said.text.find("not followed")) << said.text;
    }
    EXPECT_EQ(TwelveItems(), ReadBytes(secret + "/items"));
    EXPECT_EQ(FourMessages(), ReadBytes(secret + "/messages"));
    EXPECT_EQ(profile, ReadBytes(secret + "/profile"));
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(secret)) entries += e.is_regular_file() ? 1 : 2;
    EXPECT_EQ(3u, entries);
    EXPECT_FALSE(fs::is_symlink(where + "/DORINFO1.DEF"));
    for (const char* name : {"Swapola.Dat", "Swapola.Msg"})
      EXPECT_TRUE(fs::is_symlink(where + "/" + name));

    // The directory owner's own links to shared files are followed.
    const std::string shared = where + "-shared";
    fs::create_directory(shared);
    for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) {
      fs::remove(where + "/" + name);
      fs::create_symlink(shared + "/" + name, where + "/" + name);
    }
    StartIn(where);
    PostAd(&door, "Bike", "first line");
    QuitAtMenu();
    EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
    EXPECT_EQ(PostedAd, ReadBytes(shared + "/Swapola.Dat"));
    Stop(&door);
  }
}

}  // namespace
