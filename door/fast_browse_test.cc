/*
 * Writes an item file, queues the caller's keys, runs FastBrowse and then checks both the bytes
 * sent to the caller and the text on the console screen. The keys are queued first because the
 * browse reads them while it runs.
 */
#include <string>
#include <vector>

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

class FastTest : public DoorTest {};

// 45 items make pages of 20, 20 and 5, hence two page prompts and not a third.
TEST_F(FastTest, TwentyToAPageInColumns) {
  std::vector<ItemRecord> items;
  for (int i = 1; i <= 45; ++i) {
    items.push_back(Item("Entrant " + std::to_string(i), "01-01-1990",
                         "Name " + std::to_string(i) + std::string(30, 'x')));
  }
  // Index 40 is record 41, the first on the last page. "Short" and 22 blanks fill the 27-character
  // name column exactly, so "tail" must be cut off.
  items[40] = Item(std::string(35, 'E'), "01-01-1990", "Short" + std::string(22, ' ') + "tail");
  WriteItems(items);
  Keys("a\r\r");  // any key after the pages, Enter at the end
  FastBrowse();
  std::string out = FakeFossil.CallerReceived;
  std::string pagePrompt = "Press any key for the next page...";
  size_t first = out.find(pagePrompt);
  size_t second = out.find(pagePrompt, first + 1);
  ASSERT_NE(std::string::npos, second);
  EXPECT_EQ(std::string::npos, out.find(pagePrompt, second + 1));
  // Offsets in the output prove the page breaks: item 20 comes before the first prompt, item 21
  // after it.
  EXPECT_LT(out.find("Entrant 20\r\n"), first);
  EXPECT_GT(out.find("Entrant 21\r\n"), first);
  EXPECT_GT(out.find("Entrant 41"), second);
  EXPECT_NE(std::string::npos, out.find(std::string(Cyan) + " 9. "));
  EXPECT_NE(std::string::npos, out.find(std::string(Cyan) + "10. "));

  // The last page as the console shows it: items 41 to 45 on rows 4 to 8.
  auto row = [](int r) { return ScreenRowText(ConsoleScreen, r); };
  EXPECT_EQ("##.  Name of Item", row(2).substr(0, 17));
  EXPECT_EQ("Name of Entrant", row(2).substr(39, 15));
  EXPECT_EQ(std::string(3, '\xC4') + "  " + std::string(27, '\xC4'), row(3).substr(0, 32));
  // Five columns of number, 27 of name and 7 blanks put the entrant at offset 39, under its
  // heading.
  EXPECT_EQ("41.  Short" + std::string(29, ' ') + std::string(35, 'E'), row(4).substr(0, 74));
  EXPECT_EQ("45.  Name 45" + std::string(20, 'x') + "       Entrant 45", row(8).substr(0, 49));
  // Blank only if the full page before it was cleared away.
  EXPECT_EQ(std::string(80, ' '), row(9));
  EXPECT_NE(std::string::npos, row(22).find("Press [ENTER] to continue."));
}

TEST_F(FastTest, NothingToList) {
  Keys("\r");
  FastBrowse();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("There aren't any records to fast browse through!"));
  // The browse must leave an item file in place; resize_file below would throw on a missing one.
  EXPECT_TRUE(std::filesystem::exists(ItemFileName));
  // A fragment of a third of a record counts nothing.
  std::filesystem::resize_file(ItemFileName, 120);
  // Drops the first notice from the received text, so that the second search cannot match it.
  FakeFossilReset();
  Keys("\r");
  FastBrowse();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("There aren't any records"));
}

}  // namespace
