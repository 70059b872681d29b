// The data files as the door and swsysop share them: with a user who may not
// write them, on a disk that is full, and through links to one shared file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/fake/other_user_test.h"
#include "platform/fake/small_disk_test.h"
#include "tests/harness/file_access_fixture.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int ItemSize = ItemRecordSize;
constexpr int MessageSize = MessageRecordSize;

// Ads and messages of another caller.
std::string OthersItems(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += ItemBytes("Al Smithers", "01-10-1991", "Thing " + std::to_string(i));
  }
  return bytes;
}

std::string OthersMessages(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += MessageBytes("01-10-1991", "Al Smithers", "Someone Else", "Note " + std::to_string(i));
  }
  return bytes;
}

class SharedFiles : public FileAccessTest {
 protected:
  Program other;  ///< a second door node

  void TearDown() override {
    Stop(&other);
    EXPECT_EQ("", SanitizerReport(other));
    FileAccessTest::TearDown();
  }

  // Writes the door's set-up files into the test's directory, the other
  // user's own: only the data files are the point.
  void SetUpForOtherUser() {
    WriteDoorSetup(dir.path, visit);
    if (!OtherUserIsNobody()) return;
    for (const char* name : {"swapola.cfg", "DORINFO1.DEF"}) {
      ASSERT_EQ(0, chown(Path(name).c_str(), NobodyId, NobodyId));
    }
  }

  // Runs the menu entry of `letter` and waits for `text` on its screen.
  void SysopEntry(const std::string& letter, const std::string& text) {
    SendConsole(&sysop, letter + "\r");
    ASSERT_TRUE(WaitConsole(&sysop, text)) << EmulatorText(sysop.console);
  }
  void SysopBackAtMenu() { ASSERT_TRUE(WaitConsole(&sysop, SysopMenuTitle)); }
  void SysopEnd() {
    SendConsole(&sysop, "\x1b");
    ASSERT_TRUE(WaitExit(&sysop));
    EXPECT_EQ(0, sysop.exitStatus) << EmulatorText(sysop.console);
  }
};

TEST_F(SharedFiles, ReadOnlySetUpOfAnotherUserStartsTheDoor) {
  WriteDoorSetup(dir.path, visit);
  for (const char* name : {"swapola.cfg", "DORINFO1.DEF"}) ReadOnlyForOtherUser(Path(name));
  ReadOnlyForOtherUser(dir.path);
  RunProgramsAsOtherUser();
  StartIn(dir.path);
  QuitAtMenu();
  EXPECT_EQ(std::string::npos, door.consoleBytes.find("Couldn't find"));
}

TEST_F(SharedFiles, ReadOnlyDataFilesAreReadByTheDoor) {
  const std::string items = ItemBytes("Al Smithers", "01-10-1991", "Lamp") +
                            ItemBytes("John Smith", "01-10-1991", "Bike") +
                            ItemBytes("Bob Jones", "01-10-1991", "Desk");
  const std::string messages = MessageBytes("01-10-1991", "Al Smithers", "John Smith", "Hi", {});
  SetUpForOtherUser();
  WriteBytes(Path("Swapola.Dat"), items);
  WriteBytes(Path("Swapola.Msg"), messages);
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) ReadOnlyForOtherUser(Path(name));
  ReadOnlyForOtherUser(dir.path);
  RunProgramsAsOtherUser();
  StartIn(dir.path);
  // The mail check's scan, kept.
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
  SendCaller(&door, "n\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "(Max = 3): "));
  SendCaller(&door, "2\r");
  EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Bike")));
  SendCaller(&door, "q");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "f");
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  EXPECT_TRUE(RowStarts(6, " 3.  Desk"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "s");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
  SendCaller(&door, "n");
  ASSERT_TRUE(WaitCaller(&door, "Name of Entrant listings."));
  SendCaller(&door, "jones\r");
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to keep searching (Y/n)? "));
  EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Desk")));
  SendCaller(&door, "n");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
  SendCaller(&door, "q");
  ASSERT_TRUE(AtMenu());
  // The erase command's listing; Enter at the number leaves.
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  EXPECT_TRUE(RowStarts(3, "  2. Bike"));
  SendCaller(&door, "\r");
  QuitAtMenu();
  EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
  EXPECT_EQ(items, ReadBytes(Path("Swapola.Dat")));
  EXPECT_EQ(messages, ReadBytes(Path("Swapola.Msg")));
}

TEST_F(SharedFiles, ReadOnlyDataFilesAreReadBySwsysop) {
  const std::string items = OthersItems(3);
  const std::string messages = OthersMessages(2);
  WriteBytes(Path("Swapola.Dat"), items);
  WriteBytes(Path("Swapola.Msg"), messages);
  for (const char* name : {"Swapola.Dat", "Swapola.Msg"}) ReadOnlyForOtherUser(Path(name));
  ReadOnlyForOtherUser(dir.path);
  RunProgramsAsOtherUser();
  StartSysopAt(dir.path);
  SysopEntry("a", "Record No.  : 1 ");
  for (int n = 2; n <= 3; ++n) {
    SendConsole(&sysop, "\r");
    ASSERT_TRUE(WaitConsole(&sysop, "Record No.  : " + std::to_string(n) + " "));
  }
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEntry("c", "Rec#:  1 ");
  SendConsole(&sysop, "\r");
  ASSERT_TRUE(WaitConsole(&sysop, "Rec#:  2 "));
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  // The counts before each question; Enter (or 0 days) leaves.
  SysopEntry("b", "[Max = 3 ]");
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEntry("d", "Enter the message # to delete (or Enter to quit): ");
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEntry("e", "Enter your choice: ");
  SendConsole(&sysop, "2");
  ASSERT_TRUE(WaitConsole(&sysop, "Enter the number of days to keep in database (Enter quits): "));
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEnd();
  EXPECT_EQ(items, ReadBytes(Path("Swapola.Dat")));
  EXPECT_EQ(messages, ReadBytes(Path("Swapola.Msg")));
}

TEST_F(SharedFiles, MissingFilesInAReadOnlyDirectoryReadAsEmpty) {
  SetUpForOtherUser();
  ReadOnlyForOtherUser(dir.path);
  RunProgramsAsOtherUser();
  StartIn(dir.path);
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "There are no records; -- Try entering one!"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "f");
  ASSERT_TRUE(WaitCaller(&door, "There aren't any records to fast browse through!"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "sn");
  ASSERT_TRUE(WaitCaller(&door, "Name of Entrant listings."));
  SendCaller(&door, "smith\r");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, could not locate smith!"));
  SendCaller(&door, "\rq");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, there are no records to delete!  Try adding one!"));
  SendCaller(&door, "\r");
  QuitAtMenu();
  EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;

  StartSysopAt(dir.path);
  SysopEntry("a", "There are no ads in the database!");
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEntry("c", "There are no messages to read!");
  SendConsole(&sysop, "\r");
  SysopBackAtMenu();
  SysopEnd();
  EXPECT_FALSE(FileThere(Path("Swapola.Dat")));
  EXPECT_FALSE(FileThere(Path("Swapola.Msg")));
}

TEST_F(SharedFiles, FilesSwsysopMakesAsRootTheDoorsUserMayWrite) {
  if (!OtherUserIsNobody()) GTEST_SKIP() << "swsysop runs as root here only when the tests do";
  // How the SysOp may share the files with the door's user: a directory of the
  // BBS's group that hands its group on, and a umask of 002; or a umask of 000.
  struct Row {
    const char* name;
    const char* node;
    mode_t dirMode;
    int group;
    int umask;
    mode_t fileMode;
  } rows[] = {
      {"shared group", "group", 02775, NobodyId, 002, 0664},
      {"umask 000", "anyone", 0777, 0, 0, 0666},
  };
  ASSERT_EQ(0, chmod(dir.path.c_str(), 0755));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string node = Path(row.node);
    fs::create_directory(node);
    ASSERT_EQ(0, chown(node.c_str(), 0, static_cast<gid_t>(row.group)));
    ASSERT_EQ(0, chmod(node.c_str(), row.dirMode));
    WriteDoorSetup(node, visit);
    const std::string items = node + "/Swapola.Dat";
    const std::string messages = node + "/Swapola.Msg";

    // Root lists the empty files into being.
    ProgramsRunAs(-1, -1, row.umask);
    StartSysopAt(node);
    SysopEntry("a", "There are no ads in the database!");
    SendConsole(&sysop, "\r");
    SysopBackAtMenu();
    SysopEntry("c", "There are no messages to read!");
    SendConsole(&sysop, "\r");
    SysopBackAtMenu();
    SysopEnd();
    for (const std::string& made : {items, messages}) {
      struct stat st;
      ASSERT_EQ(0, stat(made.c_str(), &st)) << made;
      EXPECT_EQ(0u, st.st_uid);
      EXPECT_EQ(static_cast<gid_t>(row.group), st.st_gid);
      EXPECT_EQ(row.fileMode, st.st_mode & 07777);
    }

    ProgramsRunAs(NobodyId, NobodyId, -1);
    StartIn(node);
    ASSERT_TRUE(AtMenu());
    PostAd(&door, "Bike", "first line");
    ASSERT_TRUE(AtMenu());
    LeaveNote("About the bike");
    QuitAtMenu();
    EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
    EXPECT_EQ(ItemBytes("John Smith", "01-15-1991", "Bike", {"first line"}), ReadBytes(items));
    EXPECT_EQ(MessageSize, static_cast<int>(ReadBytes(messages).size()));

    // Root erases the ad: the new item file stays the door's to write.
    ProgramsRunAs(-1, -1, row.umask);
    StartSysopAt(node);
    SysopEntry("b", "[Max = 1 ]");
    SendConsole(&sysop, "1\r");
    ASSERT_TRUE(WaitConsole(&sysop, "(Y/N)? "));
    SendConsole(&sysop, "y\r");
    SysopBackAtMenu();
    SysopEnd();
    EXPECT_EQ("", ReadBytes(items));

    ProgramsRunAs(NobodyId, NobodyId, -1);
    StartIn(node);
    ASSERT_TRUE(AtMenu());
    PostAd(&door, "Lamp", "first line");
    QuitAtMenu();
    EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
    EXPECT_EQ(ItemBytes("John Smith", "01-15-1991", "Lamp", {"first line"}), ReadBytes(items));
    ProgramsRunAs(-1, -1, -1);
  }
}

// swsysop run by a member of the door's group at umask 022; the door's user at
// umask 002, or at the usual 022 with the data files made group-writable by
// the SysOp: every rewrite of either program keeps them so, and each may
// change them. A file the door makes anew is group-writable at 002 only.
TEST_F(SharedFiles, GroupWritableFilesStaySoThroughEveryRewrite) {
  if (!OtherUserIsNobody()) GTEST_SKIP() << "needs root to run as the door's and a group member";
  constexpr int GroupMember = 4242;  // in the door's group, nogroup, and no other
  struct Row {
    const char* name;
    int doorUmask;
    bool byHand;  ///< the SysOp makes the door's files group-writable
  } rows[] = {{"door at umask 002", 002, false}, {"door at umask 022, chmod g+w", 022, true}};
  ASSERT_EQ(0, chmod(dir.path.c_str(), 0755));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bbs = Path(row.byHand ? "by-hand" : "umask");
    fs::create_directory(bbs);
    ASSERT_EQ(0, chown(bbs.c_str(), 0, NobodyId));
    ASSERT_EQ(0, chmod(bbs.c_str(), 02775));
    WriteDoorSetup(bbs, visit);
    const std::string items = bbs + "/Swapola.Dat", messages = bbs + "/Swapola.Msg";
    auto modeOf = [](const std::string& file) {
      struct stat st;
      if (stat(file.c_str(), &st) != 0) return 0u;
      EXPECT_EQ(static_cast<gid_t>(NobodyId), st.st_gid) << file;
      return static_cast<unsigned>(st.st_mode & 07777);
    };
    auto expectGroupWritable = [&](const char* after) {
      SCOPED_TRACE(after);
      for (const std::string& file : {items, messages}) EXPECT_EQ(0664u, modeOf(file)) << file;
    };
    auto sysopPurges = [&]() {
      ProgramsRunAs(GroupMember, NobodyId, 022);
      StartSysop(&sysop, bbs, {"/D", "30"}, FixedDayClock);
      ASSERT_TRUE(WaitExit(&sysop));
      EXPECT_EQ(0, sysop.exitStatus) << EmulatorText(sysop.console);
      Stop(&sysop);
    };

    ProgramsRunAs(NobodyId, NobodyId, row.doorUmask);
    StartIn(bbs);
    PostAd(&door, "Bike", "first line");
    PostAd(&door, "Lamp", "first line");
    LeaveNote("Hello");
    QuitAtMenu();
    Stop(&door);
    if (row.byHand) {
      for (const std::string& file : {items, messages}) ASSERT_EQ(0, chmod(file.c_str(), 0664));
    }
    // A message to the door's caller, for the mail check to delete.
    WriteBytes(messages, ReadBytes(messages) +
                             MessageBytes("01-10-1991", "Sam Sysop", "John Smith", "For you"));

    sysopPurges();
    expectGroupWritable("swsysop's purge");
    ProgramsRunAs(GroupMember, NobodyId, 022);
    StartSysopAt(bbs);
    SysopEntry("d", "Enter the message # to delete (or Enter to quit): ");
    SendConsole(&sysop, "1\r");
    SysopBackAtMenu();
    SysopEnd();
    Stop(&sysop);
    expectGroupWritable("swsysop's deletion");

    ProgramsRunAs(NobodyId, NobodyId, row.doorUmask);
    StartDoor(&door, bbs, FixedDayClock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
    SendCaller(&door, "\r");
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
    SendCaller(&door, "1\r");
    ASSERT_TRUE(WaitCaller(&door, "(y/N)? "));
    SendCaller(&door, "y\r");
    QuitAtMenu();
    EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
    Stop(&door);
    expectGroupWritable("the door's erase and deletion");
    EXPECT_EQ(ItemBytes("John Smith", "01-15-1991", "Lamp", {"first line"}), ReadBytes(items));
    EXPECT_EQ("", ReadBytes(messages));

    sysopPurges();
    expectGroupWritable("swsysop's second purge");

    // The mail check deletes the empty message file; the next message makes it anew.
    ProgramsRunAs(NobodyId, NobodyId, row.doorUmask);
    StartIn(bbs);
    LeaveNote("Again");
    QuitAtMenu();
    Stop(&door);
    EXPECT_EQ(row.byHand ? 0644u : 0664u, modeOf(messages));
  }
}

// swsysop's Erase an Ad and Delete a Message while a door removes a record
// after the prompt was shown: the record the SysOp chose goes, wherever the
// door's removal moved it; or nothing goes, the SysOp is told and asked again.
TEST_F(SharedFiles, SysopRemovesTheRecordItsPromptShowedWhileADoorRemovesAnother) {
  const std::string mine = ItemBytes("John Smith", "01-10-1991", "Mine");
  const std::string honest = ItemBytes("Bob Jones", "01-10-1991", "Honest");
  const std::string spam = ItemBytes("Spammer", "01-10-1991", "Spam");
  const std::string later = ItemBytes("John Smith", "01-10-1991", "Later");
  auto note = [](const std::string& to, const std::string& subject) {
    return MessageBytes("01-10-1991", "Al Smithers", to, subject);
  };
  const std::string forJohn = note("John Smith", "For John"), hello = note("Bob Jones", "Hello"),
                    junk = note("Bob Jones", "Junk"), other = note("Bob Jones", "Other");
  struct Row {
    const char* name;
    const char* file;
    std::string before;
    std::string doorErases;  // the door's record to erase; "" for its mail check's deletion
    std::string chosen;      // the SysOp's number
    std::string again;       // the SysOp's number when asked again; "" when not asked
    std::string after;
  } rows[] = {
      {"erase, the door erases an earlier ad", ItemFileName, mine + honest + spam + later, "1", "3",
       "2", honest + later},
      {"erase, the door erases a later ad", ItemFileName, mine + honest + spam + later, "4", "3",
       "", mine + honest},
      {"deletion, the mail check deletes an earlier message", MessageFileName,
       forJohn + hello + junk + other, "", "3", "2", hello + other},
      {"deletion, the mail check deletes a later message", MessageFileName, hello + junk + forJohn,
       "", "2", "", hello},
  };
  const std::string deletePrompt = "Enter the message # to delete (or Enter to quit): ";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteDoorSetup(dir.path, visit);
    WriteBytes(Path(r.file), r.before);
    const bool ads = std::string(r.file) == ItemFileName;
    StartSysopAt(dir.path);
    SysopEntry(ads ? "b" : "d", ads ? "[Max = 4 ]" : deletePrompt);
    if (ads) {
      SendConsole(&sysop, r.chosen + "\r");
      ASSERT_TRUE(WaitConsole(&sysop, "(Y/N)? "));
    }

    // Meanwhile a caller removes a record of their own.
    StartIn(dir.path);
    if (ads) {
      ASSERT_TRUE(AtMenu());
      SendCaller(&door, "e");
      ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
      SendCaller(&door, r.doorErases + "\r");
      ASSERT_TRUE(WaitCaller(&door, "(y/N)? "));
      SendCaller(&door, "y\r");
    } else {
      ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
      SendCaller(&door, "\r");
    }
    QuitAtMenu();
    Stop(&door);

    SendConsole(&sysop, ads ? "y\r" : r.chosen + "\r");
    if (!r.again.empty()) {
      const char* told = ads ? "The ads changed meanwhile; nothing was erased!"
                             : "The messages changed meanwhile; nothing was deleted!";
      ASSERT_TRUE(WaitConsole(&sysop, told)) << EmulatorText(sysop.console);
      SendConsole(&sysop, "\r");
      ASSERT_TRUE(WaitConsole(&sysop, ads ? "[Max = 3 ]" : deletePrompt));
      SendConsole(&sysop, r.again + "\r");
      if (ads) {
        ASSERT_TRUE(WaitConsole(&sysop, "(Y/N)? "));
        SendConsole(&sysop, "y\r");
      }
    }
    SysopBackAtMenu();
    SysopEnd();
    Stop(&sysop);
    EXPECT_EQ(r.after, ReadBytes(Path(r.file)));
  }
}

// Two nodes on one empty data file: one appends to it while the other's file
// test finds it empty. The appending door is stopped just before its write,
// with the file open, so the other door's test falls into that window.
TEST_F(SharedFiles, EmptyFileMetByTwoDoorsKeepsWhatOneAppends) {
  struct Row {
    const char* name;
    const char* file;
    bool posting;  ///< else a message is left
    std::string after;
  } rows[] = {
      {"the erase meets a post", "Swapola.Dat", true,
       ItemBytes("John Smith", "01-15-1991", "Bike", {"first line"})},
      {"the mail check meets a message", "Swapola.Msg", false,
       MessageBytes("01-15-1991", "John Smith", "Sam Sysop", "The bike", {"hello"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteDoorSetup(dir.path, visit);
    WriteBytes(Path(row.file), "");
    StartDoor(&door, dir.path, Plus(FixedDayClock, PauseBeforeWriteEnv(dir.path, row.file)));
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, row.posting ? "p" : "l");
    if (row.posting) {
      ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
      SendCaller(&door, "Bike\rfirst line\r\r\r\r");
      ASSERT_TRUE(WaitCaller(&door, "Is this what you want saved (Y/n)? "));
      SendCaller(&door, "\r");
    } else {
      ASSERT_TRUE(WaitCaller(&door, "  To: "));
      SendCaller(&door, "Sam Sysop\rThe bike\rhello\r\r");
      ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
      SendCaller(&door, "s");
    }
    for (long long end = NowMs() + 5000; !ProcessStopped(door.pid) && NowMs() < end;)
      Pump(&door, 20);
    ASSERT_TRUE(ProcessStopped(door.pid)) << "the door never came to its write";

    StartDoor(&other, dir.path, FixedDayClock);
    ASSERT_TRUE(WaitCaller(&other, PressEnter));
    SendCaller(&other, "\r");
    const char* none =
        row.posting ? "Sorry, there are no records to delete!" : "Sorry, no mail to you found...";
    if (row.posting) {
      ASSERT_TRUE(WaitCaller(&other, MenuFooter));
      SendCaller(&other, "e");
    }
    // Until the other door has found the file empty, or waits for the lock.
    for (long long end = NowMs() + 5000; NowMs() < end; Pump(&other, 20)) {
      if (ProcessWaitsForLock(other.pid) ||
          EmulatorText(other.caller).find(none) != std::string::npos) {
        break;
      }
    }
    kill(door.pid, SIGCONT);
    ASSERT_TRUE(WaitCallerGone(&door, row.posting ? "Is this what you want saved" : "[S]ave : "));
    QuitAtMenu();
    EXPECT_EQ(std::string::npos, door.callerBytes.find("File error")) << door.callerBytes;
    if (row.posting) {
      // The other door finds the ad it waited for, the caller's own; Enter
      // leaves either screen.
      for (long long end = NowMs() + 5000; NowMs() < end; Pump(&other, 20)) {
        if (EmulatorText(other.caller).find(none) != std::string::npos) break;
        if (EmulatorText(other.caller).find("Enter the Record No.") != std::string::npos) break;
      }
      EXPECT_NE(std::string::npos, EmulatorText(other.caller).find("1. Bike"));
      SendCaller(&other, "\r");
    }
    ASSERT_TRUE(WaitCaller(&other, MenuFooter));
    SendCaller(&other, "q");
    ASSERT_TRUE(WaitExit(&other));
    EXPECT_EQ("", SanitizerReport(other));
    Stop(&other);
    EXPECT_EQ(row.after, ReadBytes(Path(row.file)));
    Stop(&door);
  }
}

// A full disk: each file's last page holds more than half a record, which
// would be taken for a record when an append leaves part of one behind.
struct FullDiskRow {
  const char* name;  ///< also the directory the disk is mounted on
  const char* file;
  int size;
  std::string before;
};

TEST_F(SharedFiles, PostingAndLeavingAMessageOnAFullDisk) {
  const FullDiskRow rows[] = {
      {"posting", "Swapola.Dat", ItemSize, OthersItems(44)},
      {"messaging", "Swapola.Msg", MessageSize, OthersMessages(4)},
  };
  for (const FullDiskRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string disk = MountDisk(row.name);
    if (disk.empty()) GTEST_SKIP() << "no disk of our own to fill: " << skipWhy;
    WriteDoorSetup(disk, visit);
    const std::string file = disk + "/" + row.file;
    WriteBytes(file, row.before);
    ASSERT_TRUE(SmallDiskFill(disk + "/filler"));

    StartIn(disk);
    ASSERT_TRUE(AtMenu());
    bool posting = row.size == ItemSize;
    if (posting) {
      PostAd(&door, "Bike", "first line");
    } else {
      LeaveNote("First try");
    }
    ASSERT_TRUE(AtMenu());
    EXPECT_NE(std::string::npos, door.callerBytes.find(std::string(" File error: ") + row.file +
                                                       ": No space left on device"))
        << door.callerBytes;
    EXPECT_EQ(row.before, ReadBytes(file));

    // With room again the next one lands right after the old records.
    fs::remove(disk + "/filler");
    if (posting) {
      PostAd(&door, "Lamp", "first line");
    } else {
      LeaveNote("Second try");
    }
    QuitAtMenu();
    std::string after = ReadBytes(file);
    ASSERT_EQ(row.before.size() + static_cast<size_t>(row.size), after.size());
    EXPECT_EQ(row.before, after.substr(0, row.before.size()));
    EXPECT_NE(std::string::npos, after.find(posting ? "Lamp" : "Second try", row.before.size()));

    Stop(&door);
    UnmountDisk(disk);
  }
}

// The names in directory `path`, sorted.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The configuration of a door whose drop file of `type` is in `dropDir`.
std::string Configuration(const std::string& dropDir, const std::string& type) {
  return DosLines({dropDir, "Nimbulon BBS", "", "Sam Sysop", "", type});
}

// The 31 lines of a DOOR.SYS of John Smith of `city` on COM1.
std::string DoorSys(const std::string& city = "") {
  std::vector<std::string> lines(31);
  lines[0] = "COM1:";
  lines[1] = "2400";
  lines[2] = "8";
  lines[9] = "JOHN SMITH";
  lines[10] = city;
  lines[14] = "100";
  lines[18] = "60";
  lines[19] = "GR";
  return DosLines(lines);
}

TEST_F(SharedFiles, FailedDoorSysConversionKeepsTheOldDropFile) {
  const std::string disk = MountDisk("disk");
  if (disk.empty()) GTEST_SKIP() << "no disk of our own to fill: " << skipWhy;
  WriteDoorSetup(disk, visit);
  WriteBytes(disk + "/swapola.cfg", Configuration(disk, "DOORSYS"));
  // A city long enough that the converted drop file needs a second page.
  const std::string city(5000, 'c');
  WriteBytes(disk + "/DOOR.SYS", DoorSys(city));
  const std::string before = ReadBytes(disk + "/DORINFO1.DEF");
  ASSERT_TRUE(SmallDiskFill(disk + "/filler"));

  StartDoor(&door, disk, FixedDayClock);
  ASSERT_TRUE(WaitExit(&door));
  EXPECT_NE(0, door.exitStatus);
  EXPECT_NE(std::string::npos, EmulatorText(door.console).find("No space left on device"))
      << EmulatorText(door.console);
  EXPECT_EQ(before, ReadBytes(disk + "/DORINFO1.DEF"));

  fs::remove(disk + "/filler");
  StartIn(disk);
  QuitAtMenu();
  EXPECT_NE(std::string::npos, ReadBytes(disk + "/DORINFO1.DEF").find(city));
}

// A door killed while it writes the converted drop file leaves nothing of it
// behind: the file has no name until it is whole.
TEST_F(SharedFiles, DoorKilledInTheConversionLeavesNothingBehind) {
  struct Row {
    const char* type;
    const char* file;
    std::string bytes;
  } rows[] = {
      {"DOORSYS", "DOOR.SYS", DoorSys()},
      {"DOOR32", "DOOR32.SYS",
       DosLines({"0", "-1", "0", "Test BBS", "1", "JOHN SMITH", "js", "100", "60", "1", "1"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string drop = Path(std::string("drop-") + r.type);
    fs::create_directory(drop);
    WriteBytes(Path("swapola.cfg"), Configuration(drop, r.type));
    WriteBytes(drop + "/" + r.file, r.bytes);
    const std::string old = DosLines({"the visit before"});
    WriteBytes(drop + "/DORINFO1.DEF", old);
    StartDoor(&door, dir.path, Plus(FixedDayClock, PauseBeforeWriteEnv(dir.path, drop + "/")));
    for (long long end = NowMs() + 5000; !ProcessStopped(door.pid) && NowMs() < end;) {
      Pump(&door, 20);
    }
    ASSERT_TRUE(ProcessStopped(door.pid)) << "the door never came to its write";
    kill(door.pid, SIGKILL);
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(128 + SIGKILL, door.exitStatus);
    EXPECT_EQ((std::vector<std::string>{r.file, "DORINFO1.DEF"}), Names(drop));
    EXPECT_EQ(old, ReadBytes(drop + "/DORINFO1.DEF"));
    Stop(&door);
  }
}

// The door's working directory is the data files', which its user may only
// read: the conversion writes DORINFO1.DEF beside the drop file, and nothing
// in the working directory.
TEST_F(SharedFiles, DoorSysConvertedFromADirectoryTheDoorMayNotWrite) {
  const std::string drop = Path("drop");
  fs::create_directory(drop);
  if (OtherUserIsNobody()) {
    ASSERT_EQ(0, chown(drop.c_str(), NobodyId, NobodyId));
  }
  WriteBytes(Path("swapola.cfg"), Configuration(drop, "DOORSYS"));
  WriteBytes(drop + "/DOOR.SYS", DoorSys());
  ReadOnlyForOtherUser(Path("swapola.cfg"));
  ReadOnlyForOtherUser(dir.path);
  const std::vector<std::string> before = Names(dir.path);
  RunProgramsAsOtherUser();
  StartIn(dir.path);
  QuitAtMenu();
  EXPECT_EQ(before, Names(dir.path));
  EXPECT_EQ((std::vector<std::string>{"DOOR.SYS", "DORINFO1.DEF"}), Names(drop));
  EXPECT_NE(std::string::npos, ReadBytes(drop + "/DORINFO1.DEF").find("JOHN"));
}

// A node directory whose data file is a link into a directory of shared files.
class LinkedFiles : public SharedFiles {
 protected:
  std::string node, shared;
  void SetUp() override {
    SharedFiles::SetUp();
    node = Path("node1");
    shared = Path("shared");
    fs::create_directory(node);
    fs::create_directory(shared);
    WriteDoorSetup(node, visit);
  }
  // Makes `name` in the node a link to `target` in the shared directory, which
  // holds `bytes`.
  void Link(const std::string& name, const std::string& target, const std::string& bytes) {
    WriteBytes(shared + "/" + target, bytes);
    fs::create_symlink("../shared/" + target, node + "/" + name);
  }
  // The link is still a link to the same target, the shared directory holds
  // nothing but its file (no version left beside it), and the target `after`.
  void ExpectLinkKept(const std::string& name, const std::string& target,
                      const std::string& after) {
    EXPECT_TRUE(fs::is_symlink(node + "/" + name));
    std::error_code ec;
    EXPECT_EQ("../shared/" + target, fs::read_symlink(node + "/" + name, ec).string());
    EXPECT_EQ(after, ReadBytes(shared + "/" + target));
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(shared)) {
      entries.push_back(e.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{target}, entries);
  }
};

// Empty shared files: the file test that deletes an empty file neither
// follows the links nor removes them, so both lead where they led.
TEST_F(LinkedFiles, EmptySharedFilesStayWhereTheLinksLead) {
  Link("Swapola.Dat", "Items.dat", "");
  Link("Swapola.Msg", "Messages", "");
  StartIn(node);
  ASSERT_TRUE(WaitCaller(&door, "Sorry, no mail to you found..."));
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, there are no records to delete!  Try adding one!"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "There are no records; -- Try entering one!"));
  SendCaller(&door, "\r");
  QuitAtMenu();
  for (const auto& [name, target] :
       {std::pair{"Swapola.Dat", "Items.dat"}, {"Swapola.Msg", "Messages"}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_symlink(node + "/" + name));
    EXPECT_TRUE(FileThere(shared + "/" + target));
    EXPECT_EQ("", ReadBytes(shared + "/" + target));
  }
}

TEST_F(LinkedFiles, ErasingRewritesTheSharedItemFile) {
  const std::string items = ItemBytes("Al Smithers", "01-10-1991", "Lamp") +
                            ItemBytes("John Smith", "01-10-1991", "Bike") +
                            ItemBytes("Bob Jones", "01-10-1991", "Desk");
  Link("Swapola.Dat", "Items.dat", items);
  StartIn(node);
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  SendCaller(&door, "2\r");
  ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 2 (y/N)? "));
  SendCaller(&door, "y\r");
  ASSERT_TRUE(AtMenu());
  ExpectLinkKept("Swapola.Dat", "Items.dat",
                 items.substr(0, ItemSize) + items.substr(2 * ItemSize));
  EXPECT_FALSE(fs::is_symlink(node + "/Swapola.$$$"));
  EXPECT_EQ(items, ReadBytes(node + "/Swapola.$$$"));
  // The next ad goes through the link into the new version.
  PostAd(&door, "Kite", "first line");
  QuitAtMenu();
  EXPECT_NE(std::string::npos, ReadBytes(shared + "/Items.dat").find("Kite"));
  EXPECT_TRUE(fs::is_symlink(node + "/Swapola.Dat"));
}

TEST_F(LinkedFiles, MailCheckDeletesFromTheSharedMessageFile) {
  const std::string others = MessageBytes("01-10-1991", "Al Smithers", "Someone Else", "Not yours");
  const std::string mine = MessageBytes("01-10-1991", "Al Smithers", "John Smith", "Yours");
  Link("Swapola.Msg", "Messages", others + mine);
  StartIn(node);
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  ExpectLinkKept("Swapola.Msg", "Messages", others);
  EXPECT_FALSE(fs::is_symlink(node + "/Swapola.$$$"));
  EXPECT_EQ(others + mine, ReadBytes(node + "/Swapola.$$$"));
  QuitAtMenu();
  EXPECT_TRUE(fs::is_symlink(node + "/Swapola.Msg"));
}

// A shared message file of mode 0600 on another file system: the scratch
// file can be no second name of it, and its copy is as private as the file.
TEST_F(LinkedFiles, ScratchCopyAcrossFileSystemsKeepsThePrivateMode) {
  if (MountDisk("shared").empty()) GTEST_SKIP() << "no file system of our own: " << skipWhy;
  const std::string others = MessageBytes("01-10-1991", "Al Smithers", "Someone Else", "Not yours");
  const std::string mine = MessageBytes("01-10-1991", "Al Smithers", "John Smith", "Yours");
  Link("Swapola.Msg", "Messages", others + mine);
  ASSERT_EQ(0, chmod((shared + "/Messages").c_str(), 0600));
  StartIn(node);
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)? "));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  ExpectLinkKept("Swapola.Msg", "Messages", others);
  EXPECT_EQ(others + mine, ReadBytes(node + "/Swapola.$$$"));
  for (const std::string& path : {node + "/Swapola.$$$", shared + "/Messages"}) {
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st)) << path;
    EXPECT_EQ(0600u, st.st_mode & 07777) << path;
  }
  QuitAtMenu();
}

TEST_F(LinkedFiles, UnattendedPurgeRewritesTheSharedItemFile) {
  const std::string old = ItemBytes("Al Smithers", "12-01-1990", "Old");
  const std::string recent = ItemBytes("Al Smithers", "01-10-1991", "Recent");
  Link("Swapola.Dat", "Items.dat", old + recent + old);
  StartSysop(&sysop, node, {"/D", "30"}, FakeTimeEnv("@1991-01-15 12:00:00"));
  ASSERT_TRUE(WaitExit(&sysop));
  EXPECT_EQ(0, sysop.exitStatus) << EmulatorText(sysop.console);
  EXPECT_NE(std::string::npos, EmulatorText(sysop.console).find("Done!  No problems to report..."));
  ExpectLinkKept("Swapola.Dat", "Items.dat", recent);
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(node))
    entries.push_back(e.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"DORINFO1.DEF", "Swapola.Dat", "swapola.cfg"}), entries);
}

}  // namespace
