/*
 * Tests the record box and the browse through the bytes the caller receives. The box tests call
 * DrawRecordBox directly; the others write an item file, queue the caller's keys, run BrowseItems
 * to its end and search FakeFossil.CallerReceived. Queued keys must lead out of the browse, by Q,
 * an empty start number or the Enter after a notice. A test with a second run resets the fake in
 * between, so that its searches see that run alone.
 */
#include <string>
#include <vector>

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

class BrowseTest : public DoorTest {};

const std::string R = HiRed, Y = HiYellow, C = HiCyan;
// Box characters are spelled as CP437 bytes here, not taken from the shared constants, so a
// changed constant fails the test.
const std::string Bar = "\xBA";

TEST_F(BrowseTest, RecordBoxBytes) {
  const ItemRecord item = Item("John Smith", "06-14-1990", "Guitar", {"Red", "", "Cheap", "Call"});
  DrawRecordBox(item, 7, true);
  // The comma expression pads the lambda's own copy and then yields it; a text longer than the
  // field would be cut.
  auto pad = [](std::string s, size_t n) { return s.resize(n, ' '), s; };
  std::string expected =
      R + "\xC9" + std::string(74, '\xCD') + "\xBB\r\n" + R + Bar + Y + "  Record No.  :" + C +
      " 7" + R + std::string(57, ' ') + Bar + "\r\n" + R + Bar + Y + "  Entered by  : " + C +
      pad("John Smith", 35) + R + std::string(23, ' ') + Bar + "\r\n" + R + Bar + Y +
      "  Date entered: " + C + "06-14-1990" + R + std::string(48, ' ') + Bar + "\r\n" + R + Bar +
      Y + "  Name of Item: " + C + pad("Guitar", 58) + R + Bar + "\r\n" + R + Bar + Y +
      "  Description : " + R + std::string(58, ' ') + Bar + "\r\n" + R + Bar + Y + "  1: " + C +
      pad("Red", 66) + R + "   " + Bar + "\r\n" + R + Bar + Y + "  2: " + C + std::string(66, ' ') +
      R + "   " + Bar + "\r\n" + R + Bar + Y + "  3: " + C + pad("Cheap", 66) + R + "   " + Bar +
      "\r\n" + R + Bar + Y + "  4: " + C + pad("Call", 66) + R + "   " + Bar + "\r\n" + R + "\xC8" +
      std::string(74, '\xCD') + "\xBC\r\n";
  // Colour sequences are compared too, so a line that looks right but switches colour at another
  // place fails.
  EXPECT_EQ(expected, FakeFossil.CallerReceived);

  FakeFossil.CallerReceived.clear();
  // Without a search match the sixth line has no label and no colour change, just 74 blanks
  // between red bars. The word "Description" is then absent altogether, as the four text lines are
  // labelled by number only.
  DrawRecordBox(item, 7, false);
  std::string browseLine = R + Bar + std::string(74, ' ') + Bar + "\r\n";
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(browseLine));
  EXPECT_EQ(std::string::npos, FakeFossil.CallerReceived.find("Description"));
}

// Every line is 76 columns with the bar closing in column 76, whatever the
// number of digits and whatever bytes the fields hold.
TEST_F(BrowseTest, RecordNumberFillerKeepsTheBoxClosed) {
  struct Row {
    int recordNo;
    // The 74 inner columns less 15 of label, one leading blank and the digits: 74 - 15 - 2 = 57
    // for 7, and 74 - 15 - 6 = 53 for 32767.
    int filler;
  } rows[] = {{7, 57}, {42, 56}, {123, 55}, {1234, 54}, {32767, 53}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.recordNo);
    FakeFossilReset();
    ResetOutput();
    ItemRecord item = Item("", "", "");
    // Zero bytes stand for a damaged field; each must come out as one blank, or the line would
    // lose its width of 76.
    memset(item.ItemName, 0, sizeof item.ItemName);
    DrawRecordBox(item, row.recordNo, false);
    std::string line2 = R + Bar + Y + "  Record No.  :" + C + NumberText(row.recordNo) + R +
                        std::string(row.filler, ' ') + Bar + "\r\n";
    EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(line2));
    std::string text = Visible(FakeFossil.CallerReceived);
    size_t start = 0;
    for (int line = 1; line <= 11; ++line) {
      size_t end = text.find("\r\n", start);
      ASSERT_NE(std::string::npos, end);
      EXPECT_EQ(76u, end - start) << "line " << line;
      start = end + 2;
    }
    // Cells count from 0: this is the second row, column 76, where the record number's line
    // closes.
    EXPECT_EQ('\xBA', static_cast<char>(ConsoleScreen.cells[1][75].ch));
  }
}

TEST_F(BrowseTest, StepsAndRefusalsStayOnTheRecord) {
  std::vector<ItemRecord> items;
  for (int i = 1; i <= 5; ++i)
    items.push_back(Item("A B", "01-01-1990", "Item" + std::to_string(i)));
  WriteItems(items);
  // Start at 5, N refused, b back to 4, x and Escape ignored, q.
  Keys("5\rNbx\x1bq");
  BrowseItems();
  std::string out = FakeFossil.CallerReceived;
  EXPECT_NE(std::string::npos, out.find("Enter the number to start at (Max = 5): "));
  size_t refused =
      out.find("\x1b[15;1H" + Y + std::string(22, ' ') + "There are no more records to display!");
  ASSERT_NE(std::string::npos, refused);
  // The first "Item5" comes before the notice and "Item4" only after it, so the refused N moved
  // nowhere and the b that followed did.
  EXPECT_LT(out.find("Item5"), refused);
  EXPECT_GT(out.find("Item4"), refused);
  // Two seconds in all mean exactly one refusal: x and Escape caused no pause.
  EXPECT_EQ(2, FakePausedSeconds);
  EXPECT_FALSE(Door.ItemFile.fd >= 0);

  FakeFossilReset();
  Keys("1\rBQ");
  BrowseItems();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find(std::string(27, ' ') + "You can't go back anymore!"));
}

TEST_F(BrowseTest, StartNumbersOutsideTheFileAskAgain) {
  WriteItems({Item("A B", "01-01-1990", "One"), Item("A B", "01-01-1990", "Two")});
  // Above the count, 0, letters, negative, blanks: each asks again; 1.5
  // rounds to 2; then q.
  Keys("3\r0\rab\r-1\r  \r1.5\rQ");
  BrowseItems();
  std::string out = FakeFossil.CallerReceived;
  size_t prompts = 0;
  for (size_t at = out.find("(Max = 2)"); at != std::string::npos;
       at = out.find("(Max = 2)", at + 1))
    ++prompts;
  // Five refused answers and the accepted 1.5 make six prompts. Two blanks are not an empty
  // answer, so they ask again instead of leaving.
  EXPECT_EQ(6u, prompts);
  EXPECT_NE(std::string::npos, out.find("Two"));
  // A refused number must not be bent to the nearest record: 0 or -1 would otherwise have shown
  // "One".
  EXPECT_EQ(std::string::npos, out.find("One"));
}

TEST_F(BrowseTest, NoItemsScreens) {
  // Missing file (left behind empty), then a fragment that counts one record
  // but is shorter than a record.
  Keys("\r");
  BrowseItems();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("There are no records; -- Try entering one!"));
  EXPECT_TRUE(std::filesystem::exists(ItemFileName));
  EXPECT_EQ(0u, std::filesystem::file_size(ItemFileName));

  // 200 bytes are more than half of a record's 367, so the count is 1 and the prompt appears, yet
  // there is no whole record to read.
  std::filesystem::resize_file(ItemFileName, 200);
  FakeFossilReset();
  // The first Enter ends the start number, the second answers the notice.
  Keys("1\r\r");
  BrowseItems();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("(Max = 1)"));
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find("There are no records; -- Try entering one!"));
  // Browsing leaves the fragment as it was, neither padded nor cut.
  EXPECT_EQ(200u, std::filesystem::file_size(ItemFileName));
}

TEST_F(BrowseTest, EmptyStartNumberLeaves) {
  WriteItems({Item("A B", "01-01-1990", "One")});
  Keys("\r");
  BrowseItems();
  EXPECT_EQ(std::string::npos, FakeFossil.CallerReceived.find("Record No."));
}

}  // namespace
