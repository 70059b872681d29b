/*
 * Types whole visits to the posting form into PostItem and checks the item file it leaves. The
 * keys come in a fixed order: the item's name, four description lines each ended by Enter, then
 * one key that answers the review. A record appears only after a confirming answer, so the tests
 * look at the file's existence, size and bytes as well as the screen text.
 */
#include <string>
#include <vector>

#include "door/test_fixture.h"

namespace {

class PostTest : public DoorTest {};

TEST_F(PostTest, SavedRecordIsTheTypedTextsPaddedWithTheDateOfSaving) {
  // x, a blank and Escape are ignored at the question; Enter saves.
  Keys("  Bike  \rline one\r\r Three\r\rx \x1b\r");
  PostItem();
  // The fields are 35 for the caller, 10 for the date, 58 for the item's name and four lines of
  // 66, in all 367 bytes. Leading blanks typed by the caller are kept, and an empty line is stored
  // as 66 blanks.
  std::string expected = std::string("John Smith") + std::string(25, ' ') + "01-15-1991" +
                         "  Bike  " + std::string(50, ' ') + "line one" + std::string(58, ' ') +
                         std::string(66, ' ') + " Three" + std::string(60, ' ') +
                         std::string(66, ' ');
  // This checks the sum of the expected text itself, so a miscounted pad is not mistaken for a
  // wrong record.
  ASSERT_EQ(367u, expected.size());
  EXPECT_EQ(expected, ReadBytes(ItemFileName));
  std::string out = FakeFossil.CallerReceived;
  EXPECT_NE(std::string::npos,
            out.find(std::string(HiCyan) + "Name of Item [" + Cyan + "58" + HiCyan + "]: "));
  EXPECT_NE(std::string::npos, out.find(std::string(HiWhite) + " 4: "));
  EXPECT_NE(std::string::npos,
            out.find(std::string(HiYellow) + "  Date entered: " + HiCyan + "01-15-1991\r\n"));
  // An empty line still shows its number in the review.
  EXPECT_NE(std::string::npos, out.find(std::string(HiWhite) + "  2: " + HiCyan + "\r\n"));
  EXPECT_NE(std::string::npos, out.find("Is this what you want saved (Y/n)? "));
  EXPECT_FALSE(Door.ItemFile.fd >= 0);
}

// Both letter cases of the answer save, with no Enter after them. The item's name starts at byte
// 45 of a record, after the caller and the date.
TEST_F(PostTest, AppendsAfterTheLastRecord) {
  Keys("One\r\r\r\r\rY");
  PostItem();
  Keys("Two\r\r\r\r\ry");
  PostItem();
  std::string data = ReadBytes(ItemFileName);
  ASSERT_EQ(2u * ItemRecordSize, data.size());
  EXPECT_EQ("One", data.substr(45, 3));
  EXPECT_EQ("Two", data.substr(ItemRecordSize + 45, 3));
}

TEST_F(PostTest, NothingStoredWithoutConfirmation) {
  // Enter at the name: the file is not even created.
  Keys("\r");
  PostItem();
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
  // This must come before the next run: the received text is not cleared, and that run goes on to
  // the description lines.
  EXPECT_EQ(std::string::npos, FakeFossil.CallerReceived.find("lines to enter"));
  Keys("Bike\r\r\r\r\rN");
  PostItem();
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
  Keys("Bike\r\r\r\r\rn");
  PostItem();
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
}

TEST_F(PostTest, FullItemFileIsRefusedAndLeftAsItWas) {
  WriteItems({Item("A B", "01-01-1990", "Old")});
  // One real record is stretched to the full size, which avoids writing every record. The cast
  // comes before the multiplication so that the product is computed in the wide type.
  std::filesystem::resize_file(ItemFileName,
                               static_cast<uintmax_t>(MaxRecordCount) * ItemRecordSize);
  Keys("Bike\r\r\r\r\rY");
  PostItem();
  EXPECT_EQ(static_cast<uintmax_t>(MaxRecordCount) * ItemRecordSize,
            std::filesystem::file_size(ItemFileName));
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("the item file is full"));
}

}  // namespace

namespace {

// Midnight passes while the review waits for the answer: the review showed the
// old day, the record holds the day of saving.
TEST_F(PostTest, DateIsTakenAgainAtSaving) {
  FakeSeconds = 86340;  // a visit begun at 23:59
  // The start is taken from the fake clock, so the clock has to be set first.
  TimeKeeping.ClockStart = RoundedMinuteOfDay();
  // A hundredth of a second before midnight, so the wait at the review is enough to change the
  // day.
  FakeSeconds = 86399.99;
  FakeNextDate = "01-16-1991";
  Keys("Bike\r\r\r\r\r");
  FakeFossil.CallerKeysLater = {'y'};  // the review waits past midnight for it
  PostItem();
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find(std::string(HiYellow) + "  Date entered: " + HiCyan +
                                           "01-15-1991\r\n"));
  // The date follows the 35 characters of the caller's name.
  EXPECT_EQ("01-16-1991", ReadBytes(ItemFileName).substr(35, 10));
  // The late answer was really read, so the record was saved by it and not by an earlier key.
  EXPECT_TRUE(FakeFossil.CallerKeys.empty());
}

}  // namespace
