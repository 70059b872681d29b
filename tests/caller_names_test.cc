// A caller known by one word (a handle), whichever drop file names them: mail
// addressed to that word reaches them, and they erase the ads they posted, in
// an earlier visit or stored by an older version with a blank beside the name.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// Runs the real door through two visits for each of three drop files, with item and message files
// written fresh each time. StartVisit writes the drop file, launches the door and gets past the
// introduction; the test then plays the caller by waiting for a prompt before sending keys, and
// Quit ends the visit. Only the item and message files on disk link the two visits, so the second
// depends on what the first stored.
const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

enum class DropFile { Dorinfo, DoorSys, Door32 };

// The helpers that use ASSERT return only from themselves on failure, so the test wraps StartVisit
// and Quit in ASSERT_NO_FATAL_FAILURE to stop there too.
class CallerNames : public DoorProgramTest {
 protected:
  // Starts a visit of the caller ZAPHOD through `kind` and passes the
  // introduction.
  void StartVisit(DropFile kind) {
    auto config = [this](const std::string& type) {
      WriteBytes(dir.path + "/swapola.cfg",
                 Lines({dir.path, "Nimbulon BBS", "", "Sam Sysop", "", type}));
    };
    if (kind == DropFile::Dorinfo) {
      visit.callerFirst = "ZAPHOD";
      visit.callerLast = "";
      WriteDoorSetup(dir.path, visit);
      StartDoor(&door, dir.path, Clock);
    } else if (kind == DropFile::DoorSys) {
      config("DOORSYS");
      std::vector<std::string> lines(31, "X");
      lines[0] = "COM1:";
      lines[1] = "2400";
      lines[2] = "8";
      lines[9] = "ZAPHOD";  // line 10: the caller's name, one word
      lines[18] = "45";
      lines[19] = "GR";
      WriteBytes(dir.path + "/DOOR.SYS", Lines(lines));
      StartDoor(&door, dir.path, Clock);
    } else {
      config("DOOR32");
      WriteBytes(dir.path + "/DOOR32.SYS", Lines({"1", "3", "38400", "Test BBS 1.0", "7", "ZAPHOD",
                                                  "zb", "30", "45", "1", "1"}));
      // One end, sv[1], becomes the door's descriptor 3, the handle on the second line of
      // DOOR32.SYS above; the harness keeps sv[0] as the caller's side.
      int sv[2];
      ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
      StartDoorOnLine(&door, dir.path, "", sv[1], 3, Clock);
      AttachCaller(&door, sv[0]);
    }
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    // Returns without waiting for the menu, because a waiting message comes before it in the first
    // visit.
    SendCaller(&door, "\r");
  }
  bool AtMenu() { return WaitCaller(&door, MenuFooter); }
  void Quit() {
    ASSERT_TRUE(AtMenu()) << EmulatorText(door.caller);
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_EQ("", SanitizerReport(door));
    // The same `door` is started again for the next visit, so this one is put away first.
    Stop(&door);
  }
  std::string Items() { return ReadBytes(dir.path + "/" + ItemFileName); }
};

TEST_F(CallerNames, OneWordNameGetsMailAndErasesOwnAds) {
  const struct {
    const char* name;
    DropFile kind;
  } rows[] = {
      {"DORINFO1.DEF, no last name", DropFile::Dorinfo},
      {"DOOR.SYS, one word", DropFile::DoorSys},
      {"DOOR32.SYS, one word", DropFile::Door32},
  };
  // The blank before the name is the older form of the record; it must still count as ZAPHOD's
  // own.
  const std::string older = ItemBytes(" Zaphod", "01-14-1991", "Old towel");
  const std::string theirs = ItemBytes("Jane Doe", "01-14-1991", "Not yours");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(dir.path + "/" + ItemFileName, older + theirs);
    WriteBytes(dir.path + "/" + MessageFileName,
               MessageBytes("01-14-1991", "Jane Doe", "zaphod", "For Zaphod", {"Hi"}));

    // The first visit: the message, the welcome, an ad posted.
    ASSERT_NO_FATAL_FAILURE(StartVisit(r.kind));
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"))
        << EmulatorText(door.caller);
    int row = 0, col = 0;
    EXPECT_TRUE(EmulatorFind(door.caller, "  Subj: For Zaphod", &row, &col));
    // Enter alone takes the default, Y, which is why the message file is empty after the visit.
    SendCaller(&door, "\r");
    ASSERT_TRUE(AtMenu()) << EmulatorText(door.caller);
    EXPECT_TRUE(
        EmulatorFind(door.caller, "Welcome, Zaphod, to Nimbulon BBS's Trading Post.", &row, &col))
        << EmulatorText(door.caller);
    EXPECT_TRUE(WaitConsole(&door, " Zaphod   ")) << EmulatorText(door.console);
    SendCaller(&door, "p");
    ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
    // The first Enter ends the item name; the other four carry the form on to its (Y/n) question.
    SendCaller(&door, "New towel\r\r\r\r\r");
    ASSERT_TRUE(WaitCaller(&door, "(Y/n)? "));
    EXPECT_TRUE(RowStarts(1, "  Entered by  : Zaphod    "));
    SendCaller(&door, "y");
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_EQ("", ReadBytes(dir.path + "/" + MessageFileName));
    ASSERT_EQ(3u * ItemRecordSize, Items().size());
    // The new ad is the third record, at offset 2 * ItemRecordSize, and its name field must start
    // without a blank.
    EXPECT_EQ(Field("Zaphod", NameWidth), Items().substr(2 * ItemRecordSize, NameWidth));

    // The next visit: both of the caller's ads listed and erased.
    ASSERT_NO_FATAL_FAILURE(StartVisit(r.kind));
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
    // The numbers are positions in the file: Jane Doe's ad is record 2, so the list goes from 1 to
    // 3.
    EXPECT_TRUE(RowStarts(3, "  1. Old towel"));
    EXPECT_TRUE(RowStarts(4, "  3. New towel"));
    // Erasing the later record first leaves the older ad as number 1.
    SendCaller(&door, "3\r");
    ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 3 (y/N)? "));
    SendCaller(&door, "y\r");
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "  1. Old towel"));
    SendCaller(&door, "1\r");
    ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 1 (y/N)? "));
    SendCaller(&door, "y\r");
    ASSERT_NO_FATAL_FAILURE(Quit());
    // Comparing the whole file shows that both ads are gone and Jane Doe's record is unchanged
    // byte for byte.
    EXPECT_EQ(theirs, Items());
  }
}

}  // namespace
