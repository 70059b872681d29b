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

class CallerNames : public DoorProgramTest {
 protected:
  // Starts a visit of the caller of DORINFO1.DEF's name lines `first` and
  // `last` and passes the introduction.
  void StartAs(const std::string& first, const std::string& last) {
    visit.callerFirst = first;
    visit.callerLast = last;
    WriteDoorSetup(dir.path, visit);
    StartDoor(&door, dir.path, Clock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
  }
  // Starts a visit of the caller ZAPHOD through `kind` and passes the
  // introduction.
  void StartVisit(DropFile kind) {
    auto config = [this](const std::string& type) {
      WriteBytes(dir.path + "/swapola.cfg",
                 Lines({dir.path, "Nimbulon BBS", "", "Sam Sysop", "", type}));
    };
    if (kind == DropFile::Dorinfo) {
      StartAs("ZAPHOD", "");
      return;
    }
    if (kind == DropFile::DoorSys) {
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
      int sv[2];
      ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
      StartDoorOnLine(&door, dir.path, "", sv[1], 3, Clock);
      AttachCaller(&door, sv[0]);
    }
    ASSERT_TRUE(WaitCaller(&door, PressEnter)) << EmulatorText(door.caller);
    SendCaller(&door, "\r");
  }
  bool AtMenu() { return WaitCaller(&door, MenuFooter); }
  void Quit() {
    ASSERT_TRUE(AtMenu()) << EmulatorText(door.caller);
    SendCaller(&door, "q");
    ASSERT_TRUE(WaitExit(&door));
    EXPECT_EQ(0, door.exitStatus);
    EXPECT_EQ("", SanitizerReport(door));
    Stop(&door);
  }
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
  const std::string older = ItemBytes(" Zaphod", "01-14-1991", "Old towel");
  const std::string theirs = ItemBytes("Jane Doe", "01-14-1991", "Not yours");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteItemFile(older + theirs);
    WriteBytes(dir.path + "/" + MessageFileName,
               MessageBytes("01-14-1991", "Jane Doe", "zaphod", "For Zaphod", {"Hi"}));

    // The first visit: the message, the welcome, an ad posted.
    ASSERT_NO_FATAL_FAILURE(StartVisit(r.kind));
    ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"))
        << EmulatorText(door.caller);
    int row = 0, col = 0;
    EXPECT_TRUE(EmulatorFind(door.caller, "  Subj: For Zaphod", &row, &col));
    SendCaller(&door, "\r");
    ASSERT_TRUE(AtMenu()) << EmulatorText(door.caller);
    EXPECT_TRUE(
        EmulatorFind(door.caller, "Welcome, Zaphod, to Nimbulon BBS's Trading Post.", &row, &col))
        << EmulatorText(door.caller);
    EXPECT_TRUE(WaitConsole(&door, " Zaphod   ")) << EmulatorText(door.console);
    SendCaller(&door, "p");
    ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
    SendCaller(&door, "New towel\r\r\r\r\r");
    ASSERT_TRUE(WaitCaller(&door, "(Y/n)? "));
    EXPECT_TRUE(RowStarts(1, "  Entered by  : Zaphod    "));
    SendCaller(&door, "y");
    ASSERT_NO_FATAL_FAILURE(Quit());
    EXPECT_EQ("", ReadBytes(dir.path + "/" + MessageFileName));
    ASSERT_EQ(3u * ItemRecordSize, ItemFileBytes().size());
    EXPECT_EQ(Field("Zaphod", NameWidth), ItemFileBytes().substr(2 * ItemRecordSize, NameWidth));

    // The next visit: both of the caller's ads listed and erased.
    ASSERT_NO_FATAL_FAILURE(StartVisit(r.kind));
    ASSERT_TRUE(AtMenu());
    SendCaller(&door, "e");
    ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
    EXPECT_TRUE(RowStarts(3, "  1. Old towel"));
    EXPECT_TRUE(RowStarts(4, "  3. New towel"));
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
    EXPECT_EQ(theirs, ItemFileBytes());
  }
}

// Both name lines empty: the caller owns no ad whose entrant is blank and
// reads no message to a blank addressee.
TEST_F(CallerNames, CallerWithoutANameOwnsNothingAndGetsNoMail) {
  const std::string items =
      ItemBytes("", "01-14-1991", "Nobody's") + ItemBytes("   ", "01-14-1991", "Blanks");
  const std::string messages = MessageBytes("01-14-1991", "Jane Doe", "", "To nobody", {"Hi"}) +
                               MessageBytes("01-14-1991", "Jane Doe", "  ", "To blanks", {"Hi"});
  WriteItemFile(items);
  WriteBytes(dir.path + "/" + MessageFileName, messages);
  ASSERT_NO_FATAL_FAILURE(StartAs("", ""));
  ASSERT_TRUE(WaitCaller(&door, "Sorry, no mail to you found...")) << EmulatorText(door.caller);
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, you haven't posted any records!"))
      << EmulatorText(door.caller);
  SendCaller(&door, "\r");
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ(items, ItemFileBytes());
  EXPECT_EQ(messages, ReadBytes(dir.path + "/" + MessageFileName));
}

// A name longer than the field (37 characters): stored cut to 35, and still
// the caller's own, as the addressee of a message and as the entrant of an ad
// posted in an earlier visit.
TEST_F(CallerNames, NameLongerThanTheFieldGetsMailAndErasesOwnAd) {
  const std::string name = "Bartholomew Featherstonehaugh-smythes";
  ASSERT_EQ(37u, name.size());
  WriteBytes(dir.path + "/" + MessageFileName,
             MessageBytes("01-14-1991", "Jane Doe", name.substr(0, NameWidth), "For you", {"Hi"}));
  ASSERT_NO_FATAL_FAILURE(StartAs("BARTHOLOMEW", "FEATHERSTONEHAUGH-SMYTHES"));
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"))
      << EmulatorText(door.caller);
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  SendCaller(&door, "Top hat\r\r\r\r\r");
  ASSERT_TRUE(WaitCaller(&door, "(Y/n)? "));
  SendCaller(&door, "y");
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ("", ReadBytes(dir.path + "/" + MessageFileName));
  EXPECT_EQ(name.substr(0, NameWidth), ItemFileBytes().substr(0, NameWidth));

  ASSERT_NO_FATAL_FAILURE(StartAs("BARTHOLOMEW", "FEATHERSTONEHAUGH-SMYTHES"));
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "  1. Top hat")) << EmulatorText(door.caller);
  SendCaller(&door, "1\r");
  ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 1 (y/N)? "));
  SendCaller(&door, "y\r");
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ("", ItemFileBytes());
}

}  // namespace
