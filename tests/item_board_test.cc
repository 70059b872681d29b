// The item board through the real door: posting, browsing, fast browse,
// searching and erasing, as a caller meets them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// Ten times as fast, on a fixed day, so that the two-second notices cost little.
const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// Plays whole visits against the running door and checks both what the caller's screen shows and
// the bytes of Swapola.Dat. Except where the file must be missing, a test writes it before
// StartVisit, then sends keys and waits for the text that shows the door has reached the next
// step. Records are Size bytes each with nothing before or between them, so record n starts at (n
// - 1) * Size, and expected files are made by joining or cutting whole records.
constexpr int Size = ItemRecordSize;

class ItemBoard : public DoorProgramTest {
 protected:
  // A visit of John Smith, past the introduction and the mail check.
  void StartVisit() {
    WriteDoorSetup(dir.path, Visit());
    StartDoor(&door, dir.path, Clock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
    ASSERT_TRUE(AtMenu());
  }
};

// Leaving the name empty must not create the file; a finished post must create it with exactly one
// record. The second half relies on the first having left the door at the menu.
TEST_F(ItemBoard, PostingIntoAMissingFile) {
  StartVisit();
  // Enter at the item name: back to the menu, no file made.
  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  EXPECT_FALSE(FileThere(dir.path + "/Swapola.Dat"));

  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  SendCaller(&door, "Mountain Bike\r");
  ASSERT_TRUE(WaitCaller(&door, " 1: "));
  SendCaller(&door, "Red, 21 gears\r\r  $50 or best offer\r\r");
  ASSERT_TRUE(WaitCaller(&door, "Is this what you want saved (Y/n)? "));
  EXPECT_TRUE(RowStarts(1, "  Entered by  : John Smith"));
  EXPECT_TRUE(RowStarts(2, "  Date entered: 01-15-1991"));
  EXPECT_TRUE(RowStarts(3, "  Name of Item: Mountain Bike"));
  EXPECT_TRUE(RowStarts(8, "  3:   $50 or best offer"));
  // Enter alone takes the capital letter of (Y/n), so the item is saved.
  SendCaller(&door, "\r");
  QuitAtMenu();
  EXPECT_EQ(ItemBytes("John Smith", "01-15-1991", "Mountain Bike",
                      {"Red, 21 gears", "", "  $50 or best offer", ""}),
            ItemFileBytes());
}

TEST_F(ItemBoard, BrowsingStopsAtTheLastRecord) {
  std::string items;
  for (int i = 1; i <= 5; ++i)
    items += ItemBytes("Al Smithers", "06-14-1990", "Item " + std::to_string(i));
  WriteItemFile(items);
  StartVisit();
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "Enter the number to start at (Max = 5): "));
  SendCaller(&door, "5\r");
  ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: "));
  // The value is padded to 58 columns before the closing border: one digit and 57 blanks here.
  // Checking up to the border also catches leftovers of a longer value.
  EXPECT_TRUE(RowStarts(2, Utf8("\xBA  Record No.  : 5" + std::string(57, ' ') + "\xBA")));
  EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: " + Field("Item 5", 58) + "\xBA")));
  SendCaller(&door, "n");
  EXPECT_TRUE(RowStarts(15, std::string(22, ' ') + "There are no more records to display!"));
  // The notice goes away without a key. The refused step must leave the position at record 5, so
  // the B that follows shows Item 4 and not Item 5 again.
  EXPECT_TRUE(WaitCallerGone(&door, "There are no more records"));
  EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Item 5")));
  SendCaller(&door, "b");
  EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Item 4")));
  SendCaller(&door, "q");
  QuitAtMenu();
}

// Four and five digit numbers must be taken whole. From 1150 of 1200 the next record is 1151;
// 32767 is the last of its file, so N is refused there.
TEST_F(ItemBoard, BrowsingStartsAtAnyRecordNumber) {
  const struct {
    int count;
    const char* typed;
    int shown;
    const char* step;  // the key after it, and the record it shows (0: refused)
    int then;
  } rows[] = {{1200, "1150", 1150, "n", 1151}, {32767, "32767", 32767, "n", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    std::string items;
    for (int i = 1; i <= r.count; ++i) {
      items += ItemBytes("Al Smithers", "06-14-1990", "Thing " + std::to_string(i));
    }
    WriteItemFile(items);
    StartVisit();
    SendCaller(&door, "b");
    ASSERT_TRUE(WaitCaller(&door, "(Max = " + std::to_string(r.count) + "): "));
    SendCaller(&door, std::string(r.typed) + "\r");
    ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: ")) << EmulatorText(door.caller);
    std::string number = std::to_string(r.shown);
    EXPECT_TRUE(RowStarts(
        2, Utf8("\xBA  Record No.  : " + number + std::string(58 - number.size(), ' ') + "\xBA")));
    // The blank after the number keeps a longer one from matching: "Thing 1150" alone would also
    // be the start of "Thing 11501".
    EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Thing " + number + " ")));
    SendCaller(&door, r.step);
    if (r.then == 0) {
      EXPECT_TRUE(RowStarts(15, std::string(22, ' ') + "There are no more records to display!"));
    } else {
      EXPECT_TRUE(RowStarts(5, Utf8("\xBA  Name of Item: Thing " + std::to_string(r.then) + " ")));
    }
    SendCaller(&door, "q");
    QuitAtMenu();
    Stop(&door);
  }
}

// Forty-five items make pages of 20, 20 and 5, so the prompt for a next page comes twice and the
// last page ends with PressEnter instead. A letter and Enter are both tried as the key that turns
// the page.
TEST_F(ItemBoard, FastBrowsePagesAfterTwentyAndForty) {
  std::string items;
  for (int i = 1; i <= 45; ++i)
    items += ItemBytes("Owner " + std::to_string(i), "06-14-1990", "Thing " + std::to_string(i));
  WriteItemFile(items);
  StartVisit();
  SendCaller(&door, "f");
  ASSERT_TRUE(WaitCaller(&door, "Press any key for the next page..."));
  EXPECT_TRUE(RowStarts(23, "20.  Thing 20"));
  SendCaller(&door, "x");
  ASSERT_TRUE(RowStarts(23, "40.  Thing 40"));
  EXPECT_TRUE(RowStarts(1, std::string(23, ' ') + "Press any key for the next page..."));
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  // A page's items start at row 4: item 41 is there and item 45 four rows below, at row 8. The
  // number and name take 13 characters, and 26 blanks bring the owner to column 40.
  EXPECT_TRUE(RowStarts(4, "41.  Thing 41" + std::string(26, ' ') + "Owner 41"));
  EXPECT_TRUE(RowStarts(8, "45.  Thing 45"));
  EXPECT_TRUE(RowStarts(22, PressEnter));
  EXPECT_EQ(2u, Count(door.callerBytes, "Press any key for the next page..."));
  SendCaller(&door, "\r");
  QuitAtMenu();
}

// The search ignores case and matches part of a name: "smith" finds John Smith, passes over Bob
// Jones and finds Al Smithers. Going on after the last match returns to the choice of field.
TEST_F(ItemBoard, SearchingByEntrantAndDate) {
  WriteItemFile(ItemBytes("John Smith", "06-14-1990", "Bike") +
                ItemBytes("Bob Jones", "06-14-1990", "Lamp") +
                ItemBytes("Al Smithers", "06-15-1990", "Desk"));
  StartVisit();
  SendCaller(&door, "s");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
  SendCaller(&door, "n");
  ASSERT_TRUE(WaitCaller(&door, "Enter the string to search for in the Name of Entrant listings."));
  SendCaller(&door, "smith\r");
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to keep searching (Y/n)? "));
  EXPECT_TRUE(RowStarts(3, Utf8("\xBA  Entered by  : John Smith")));
  EXPECT_TRUE(RowStarts(6, Utf8("\xBA  Description : " + std::string(58, ' ') + "\xBA")));
  SendCaller(&door, "y");
  ASSERT_TRUE(RowStarts(3, Utf8("\xBA  Entered by  : Al Smithers")));
  SendCaller(&door, "y");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));

  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "(i.e. 06-14-1990)."));
  // Dates are compared as text, so the two-digit year does not match the stored 06-14-1990
  // although it means the same day.
  SendCaller(&door, "06-14-90\r");
  ASSERT_TRUE(RowStarts(9, std::string(23, ' ') + "Sorry, could not locate 06-14-90!"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
  SendCaller(&door, "\x1b");
  // A key within half a second would make the Escape Alt and that key.
  ASSERT_TRUE(WaitCaller(&door, "or press the letter of your choice."));
  QuitAtMenu();
}

// The list shows only the caller's own items but keeps their numbers in the file. With record 3
// belonging to Bob Jones, item 4 stands on the third line, row 5, still as number 4. Typing the
// unlisted 3 is refused and leaves the file unchanged.
TEST_F(ItemBoard, ErasingOwnItemsOnly) {
  std::string items;
  for (int i = 1; i <= 5; ++i) {
    items +=
        ItemBytes(i == 3 ? "Bob Jones" : "John Smith", "06-14-1990", "Item " + std::to_string(i));
  }
  WriteItemFile(items);
  StartVisit();
  // Another caller's ad is refused.
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  EXPECT_TRUE(RowStarts(3, "  1. Item 1"));
  EXPECT_TRUE(RowStarts(5, "  4. Item 4"));
  SendCaller(&door, "3\r");
  ASSERT_TRUE(WaitCaller(&door, "You can only delete an ad YOU placed!"));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  EXPECT_EQ(items, ItemFileBytes());

  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  SendCaller(&door, "2\r");
  ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 2 (y/N)? "));
  SendCaller(&door, "y\r");
  QuitAtMenu();
  // Record 2 fills the bytes from Size up to 2 * Size; what lies on either side must close up in
  // its old order.
  EXPECT_EQ(items.substr(0, Size) + items.substr(2 * Size), ItemFileBytes());
  // The door's orderly end deletes the scratch file.
  EXPECT_FALSE(FileThere(dir.path + "/Swapola.$$$"));
}

// Record numbers of five digits are typed whole and shown as typed.
TEST_F(ItemBoard, ErasingRecordsPastNinetyNine) {
  // The first row has the caller's item in the middle of the file, with others after it to move
  // up; the second has it as the very last record the file can hold.
  const struct {
    int count;
    int mine;
  } rows[] = {{110, 105}, {32767, 32767}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mine);
    const std::string mine = ItemBytes("John Smith", "06-14-1990", "Mine");
    std::string items;
    if (r.count < 1000) {
      for (int i = 1; i <= r.count; ++i) {
        items += i == r.mine ? mine : ItemBytes("Jane Doe", "06-14-1990", "Item");
      }
    } else {
      // The largest file: the rest NUL bytes.
      items.assign(static_cast<size_t>(r.count - 1) * Size, '\0');
      items += mine;
    }
    WriteItemFile(items);
    StartVisit();
    SendCaller(&door, "e");
    // A key for each page prompt, one before every 19th record.
    SendCaller(&door, std::string(static_cast<size_t>(r.count / 19), ' '));
    const std::string listed = " " + std::to_string(r.mine) + ". Mine";
    ASSERT_TRUE(WaitCaller(&door, listed, 60000)) << EmulatorText(door.caller);
    EXPECT_TRUE(RowStarts(3, listed));
    SendCaller(&door, std::to_string(r.mine) + "\r");
    ASSERT_TRUE(WaitCaller(
        &door, "Are you SURE you wish to Erase Record No. " + std::to_string(r.mine) + " (y/N)? "))
        << EmulatorText(door.caller);
    SendCaller(&door, "y\r");
    QuitAtMenu();
    std::string after = items;
    after.erase(static_cast<size_t>(r.mine - 1) * Size, Size);
    // Compared with == inside EXPECT_TRUE so that a failure prints the size and not the contents
    // of a file of up to 32,767 records.
    EXPECT_TRUE(after == ItemFileBytes()) << ItemFileBytes().size() << " bytes";
  }
}

TEST_F(ItemBoard, ScratchFileKeepsTheOldItemsUntilTheDoorEnds) {
  std::string items;
  for (int i = 1; i <= 5; ++i)
    items += ItemBytes("John Smith", "06-14-1990", "Item " + std::to_string(i));
  WriteItemFile(items);
  StartVisit();
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  SendCaller(&door, "2\ry\r");
  ASSERT_TRUE(WaitCallerGone(&door, "Are you SURE"));
  ASSERT_TRUE(AtMenu());
  // Read while the door still runs, because its orderly end deletes the scratch file. It holds all
  // five records, the erased one included.
  EXPECT_EQ(items, ReadBytes(dir.path + "/Swapola.$$$"));
  EXPECT_EQ(items.substr(0, Size) + items.substr(2 * Size), ItemFileBytes());
  QuitAtMenu();
}

// Another node may change the file while the caller confirms: the record at
// the chosen position is then not the one confirmed, and nothing is erased.
TEST_F(ItemBoard, EraseRefusedWhenTheItemChangedMeanwhile) {
  // Both versions of the file have two records, so its length gives nothing away: the door has to
  // notice that record 2 itself is different.
  std::string mine = ItemBytes("John Smith", "06-14-1990", "Mine");
  std::string theirs = ItemBytes("Bob Jones", "06-14-1990", "Theirs");
  WriteItemFile(theirs + mine);
  StartVisit();
  SendCaller(&door, "e");
  ASSERT_TRUE(WaitCaller(&door, "Enter the Record No. to Erase : "));
  SendCaller(&door, "2\r");
  ASSERT_TRUE(WaitCaller(&door, "Are you SURE you wish to Erase Record No. 2 (y/N)? "));
  // Record 1 erased elsewhere, another caller's ad posted: record 2 is theirs.
  std::string changed = mine + theirs;
  WriteItemFile(changed);
  SendCaller(&door, "y\r");
  ASSERT_TRUE(AtMenu());
  // The menu is already back on the screen, so the refusal is looked for in everything the caller
  // was sent.
  EXPECT_NE(std::string::npos, door.callerBytes.find("nothing erased"));
  QuitAtMenu();
  EXPECT_EQ(changed, ItemFileBytes());
}

TEST_F(ItemBoard, LargestAndDamagedFiles) {
  // 32,767 records: a few written, the rest NUL bytes.
  WriteItemFile(ItemBytes("John Smith", "06-14-1990", "First"));
  // Opened without truncation to keep the first record. ftruncate extends the file with NUL bytes,
  // and the last record goes to index 32766, which callers see as number 32767.
  int fd = open((dir.path + "/Swapola.Dat").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ftruncate(fd, 32767LL * Size));
  std::string last = ItemBytes("Al Smithers", "06-14-1990", "Last");
  ASSERT_EQ(Size, pwrite(fd, last.data(), Size, 32766LL * Size));
  close(fd);
  StartVisit();
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "(Max = 32767): "));
  SendCaller(&door, "999\r");
  ASSERT_TRUE(RowStarts(2, Utf8("\xBA  Record No.  : 999" + std::string(55, ' ') + "\xBA")));
  SendCaller(&door, "q");
  ASSERT_TRUE(AtMenu());
  // The whole file is searched: the last record is found.
  SendCaller(&door, "sN");
  ASSERT_TRUE(WaitCaller(&door, "Name of Entrant listings."));
  SendCaller(&door, "smithers\r");
  // John Smith in record 1 does not contain "smithers", so the search must pass 32,766 records,
  // nearly all NUL bytes, before its first match; hence the longer wait.
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to keep searching (Y/n)? ", 20000));
  EXPECT_TRUE(RowStarts(2, Utf8("\xBA  Record No.  : 32767" + std::string(53, ' ') + "\xBA")));
  SendCaller(&door, "n");
  ASSERT_TRUE(WaitCaller(&door, "Please enter the field you wish to search by:"));
  SendCaller(&door, "q");
  ASSERT_TRUE(AtMenu());
  // Posting into the full file is refused; the file stays as it was.
  SendCaller(&door, "p");
  ASSERT_TRUE(WaitCaller(&door, "Name of Item [58]: "));
  // One Enter ends the name and four leave the description lines empty; the y then agrees to save,
  // which is where the full file must be refused.
  SendCaller(&door, "More\r\r\r\r\ry");
  ASSERT_TRUE(AtMenu());
  EXPECT_NE(std::string::npos, door.callerBytes.find("the item file is full"));
  QuitAtMenu();
  EXPECT_EQ(32767LL * Size, static_cast<long long>(ItemFileBytes().size()));

  // A damaged file: a record of every byte value and a fragment that counts.
  std::string damaged;
  for (int i = 0; i < Size; ++i) damaged += static_cast<char>(i % 256);
  damaged += std::string(200, '\xFF');
  WriteItemFile(damaged);
  StartVisit();
  SendCaller(&door, "b");
  ASSERT_TRUE(WaitCaller(&door, "(Max = 2): "));
  // Record 2 is the 200-byte fragment, so this shows a record that the file does not hold in full.
  // The B after it shows the one made of every byte value.
  SendCaller(&door, "2\r");
  ASSERT_TRUE(WaitCaller(&door, "[B]ack,  [N]ext,  [Q]uit: "));
  SendCaller(&door, "bq");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "f");
  ASSERT_TRUE(WaitCaller(&door, PressEnter));
  // Enter leaves the fast browse and E asks to erase. Neither damaged record carries the caller's
  // name, so there is nothing to list.
  SendCaller(&door, "\re");
  ASSERT_TRUE(WaitCaller(&door, "Sorry, you haven't posted any records!"));
  SendCaller(&door, "\r");
  QuitAtMenu();
  // Looking through a damaged file must not repair, pad or shorten it.
  EXPECT_EQ(damaged, ItemFileBytes());
}

}  // namespace
