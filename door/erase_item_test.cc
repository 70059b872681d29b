#include <algorithm>
#include <string>
#include <vector>

#include "door/test_fixture.h"

namespace {

class EraseTest : public DoorTest {};

std::vector<ItemRecord> Five() {
  std::vector<ItemRecord> items;
  for (int i = 1; i <= 5; ++i) {
    items.push_back(
        Item(i == 4 ? "Bob Jones" : "JOHN SMITH", "01-01-1990", "Item" + std::to_string(i)));
  }
  return items;
}

TEST_F(EraseTest, ErasesTheChosenOwnItemKeepingTheOldFile) {
  std::vector<ItemRecord> items = Five();
  WriteItems(items);
  Keys("2\ry\r");
  EraseItem();
  // The caller's items in capitals are theirs; Bob's is not listed.
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(std::string(Cyan) + "  2. " + HiCyan +
                                                              FieldText(items[1].ItemName) + " " +
                                                              HiYellow + "01-01-1990\r\n"));
  EXPECT_EQ(std::string::npos, FakeFossil.CallerReceived.find("Item4"));
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("\x1b[1;54H" + std::string(HiWhite)));
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find(std::string(14, ' ') +
                                           "Are you SURE you wish to Erase Record No. 2 (y/N)? "));
  EXPECT_EQ(Bytes({items[0], items[2], items[3], items[4]}), ReadBytes(ItemFileName));
  EXPECT_EQ(Bytes(items), ReadBytes(ScratchFileName));
}

TEST_F(EraseTest, RefusalsLeaveTheFileAsItWas) {
  std::vector<ItemRecord> items = Five();
  const std::string before = Bytes(items);
  struct Row {
    std::string keys;
    bool notYours;
  } rows[] = {
      {"4\r", true},     // another caller's
      {"0\r", true},     // no record
      {"6\r", true},     // above the count
      {"ab\r", true},    // not a number
      {"-1\r", true},    // negative
      {"  \r", true},    // blanks
      {"\r", false},     // empty: straight back
      {"1\r\r", false},  // Enter at the question is No
      {"1\rn\r", false}, {"1\rx\r", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    WriteItems(items);
    FakeFossilReset();
    ResetOutput();
    Keys(row.keys + (row.notYours ? "\r" : ""));
    EraseItem();
    EXPECT_EQ(row.notYours, FakeFossil.CallerReceived.find(
                                "You can only delete an ad YOU placed!") != std::string::npos);
    EXPECT_EQ(before, ReadBytes(ItemFileName));
    EXPECT_FALSE(std::filesystem::exists(ScratchFileName));
    EXPECT_TRUE(FakeFossil.CallerKeys.empty());
  }
}

TEST_F(EraseTest, ConfirmationRepeatsTheNumberAsTyped) {
  std::vector<ItemRecord> items;
  for (int i = 1; i <= 8; ++i)
    items.push_back(Item("John Smith", "01-01-1990", "I" + std::to_string(i)));
  WriteItems(items);
  Keys("07\rY\r");
  EraseItem();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("Erase Record No. 07 (y/N)? "));
  items.erase(items.begin() + 6);
  EXPECT_EQ(Bytes(items), ReadBytes(ItemFileName));
}

TEST_F(EraseTest, PagesBreakBeforeEveryNineteenthRecord) {
  std::vector<ItemRecord> items;
  for (int i = 1; i <= 40; ++i) {
    items.push_back(Item(i == 3 || i == 25 ? "John Smith" : "Other One", "01-01-1990", "Thing"));
  }
  WriteItems(items);
  Keys("ab\r");  // two page keys, then Enter at the number
  EraseItem();
  std::string out = FakeFossil.CallerReceived;
  EXPECT_EQ(2u, Occurrences(out, "Press any key to view the next page;"));
  EXPECT_EQ(3u, Occurrences(out, "Enter the Record No. to Erase : "));
  size_t page2 = out.find("Press any key");
  size_t page3 = out.find("Press any key", page2 + 1);
  EXPECT_LT(out.find("  3. "), page2);
  EXPECT_GT(out.find(" 25. "), page2);
  EXPECT_LT(out.find(" 25. "), page3);
  EXPECT_GT(out.rfind("\x1b[1;54H"), page3);
}

// The emptied file is no item file at the next erase, though the first found
// items: the data test starts from a cleared flag each time.
TEST_F(EraseTest, ErasingTheOnlyItemThenErasingAgain) {
  std::vector<ItemRecord> items = {Item("John Smith", "01-01-1990", "Only")};
  WriteItems(items);
  Keys("1\ry\r");
  EraseItem();
  EXPECT_EQ(0u, std::filesystem::file_size(ItemFileName));
  EXPECT_EQ(Bytes(items), ReadBytes(ScratchFileName));
  FakeFossilReset();
  Keys("\r");
  EraseItem();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(
                                   "Sorry, there are no records to delete!  Try adding one!"));
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
  EXPECT_TRUE(FakeFossil.CallerKeys.empty());
}

TEST_F(EraseTest, NothingToEraseNotices) {
  // Missing and empty files: the empty one is deleted.
  Keys("\r");
  EraseItem();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(
                                   "Sorry, there are no records to delete!  Try adding one!"));
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
  WriteItems({});
  FakeFossilReset();
  Keys("\r");
  EraseItem();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("Sorry, there are no records to delete!"));
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));

  // 19 items, none the caller's: one page prompt, then the notice.
  std::vector<ItemRecord> items(19, Item("Other One", "01-01-1990", "Thing"));
  WriteItems(items);
  FakeFossilReset();
  ResetOutput();
  Keys(" \r");
  EraseItem();
  EXPECT_EQ(1u, Occurrences(FakeFossil.CallerReceived, "Press any key to view the next page;"));
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("Sorry, you haven't posted any records!"));

  // A damaged file: one record and a fragment of any bytes.
  std::string damaged = Bytes({Item("John Smith", "01-01-1990", "Mine")}) + std::string(250, '\0');
  WriteBytes(ItemFileName, damaged);
  FakeFossilReset();
  ResetOutput();
  Keys("2\r\r");
  EraseItem();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("You can only delete an ad YOU placed!"));
  EXPECT_EQ(damaged, ReadBytes(ItemFileName));
}

}  // namespace

namespace {

// The page prompt comes before records 19 and 38 even when they are the last,
// and a second erase in the same visit lists everything again.
TEST_F(EraseTest, NineteenOrThirtyEightItemsListedInFullEachTime) {
  const std::string header = std::string(21, ' ') + "Enter the Record No. to Erase : \r\n" +
                             std::string(21, ' ') + std::string(34, '\xC4') + "\r\n";
  const std::vector<int> mine = {1, 18, 19, 37, 38};
  struct Case {
    int count;
    std::vector<std::vector<int>> pages;  // the caller's records listed on each page
  } cases[] = {
      {19, {{1, 18}, {19}}},
      {38, {{1, 18}, {19, 37}, {38}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<ItemRecord> items;
    for (int i = 1; i <= c.count; ++i) {
      bool own = std::find(mine.begin(), mine.end(), i) != mine.end();
      items.push_back(
          Item(own ? "John Smith" : "Other One", "01-01-1990", "Thing " + std::to_string(i)));
    }
    WriteItems(items);
    std::string listing;
    for (size_t page = 0; page < c.pages.size(); ++page) {
      if (page > 0) listing += "\r\nPress any key to view the next page;";
      listing += header;
      for (int i : c.pages[page]) {
        listing += (i < 10 ? "  " : " ") + std::to_string(i) + ". " +
                   FieldText(items[static_cast<size_t>(i - 1)].ItemName) + " 01-01-1990\r\n";
      }
    }
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      FakeFossilReset();
      ResetOutput();
      Keys(std::string(c.pages.size() - 1, 'x') + "\r");  // a key a page, Enter at the number
      EraseItem();
      EXPECT_EQ(listing + "\r\n", Visible(FakeFossil.CallerReceived));
      // The number is asked for on the last page, after its header's prompt.
      const std::string ask = "\x1b[1;54H" + std::string(HiWhite) + "\r\n";
      EXPECT_EQ(ask,
                FakeFossil.CallerReceived.substr(FakeFossil.CallerReceived.size() - ask.size()));
      EXPECT_TRUE(FakeFossil.CallerKeys.empty());
    }
    EXPECT_EQ(Bytes(items), ReadBytes(ItemFileName));
  }
}

}  // namespace
