/*
 * Runs MailCheck against message files built from fixed-size records and compares what the fake
 * caller receives with the exact bytes expected. The answer to the delete question has to be
 * queued before the call, because MailCheck reads it while it runs. The tests then look at the
 * file on disk, since the check may keep it, remove it when empty, or leave it absent. The last
 * test follows one full record through the box, column by column.
 */
#include <filesystem>
#include <fstream>

#include "door/test_fixture.h"

namespace {

namespace fs = std::filesystem;

class MailCheckTest : public DoorTest {};

// Opening the stream truncates the file, so each call replaces the earlier messages. The stream
// closes on return, which flushes the records before MailCheck opens the file.
void WriteMessages(const std::vector<std::string>& addressees) {
  std::ofstream out("Swapola.Msg", std::ios::binary);
  for (const std::string& to : addressees) {
    MessageRecord m;
    BlankMessage(&m);
    SetField(m.MsgDate, "01-14-1991");
    SetField(m.MsgFrom, "Jane Doe");
    SetField(m.MsgTo, to);
    SetField(m.MsgSubject, "Your bicycle");
    // The struct goes out as raw bytes with no header or separator, so its size has to equal
    // MessageRecordSize.
    out.write(reinterpret_cast<const char*>(&m), sizeof m);
  }
}

TEST_F(MailCheckTest, AddresseeIgnoresLetterCaseAndOuterBlanksOnly) {
  const struct {
    std::string to;
    bool found;
  } rows[] = {
      {"John Smith", true},   {"john smith", true},   {"JOHN SMITH  ", true}, {" John Smith", true},
      {"John  Smith", false}, {"John Smith.", false}, {"John", false},        {"Smith John", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.to);
    WriteMessages({row.to});
    // The answer is queued even for rows that must not match. There it has to stay unread, which
    // shows that no question was asked.
    FakeFossil.CallerKeys = {'n', '\r'};
    FakeFossil.CallerReceived.clear();
    MailCheck();
    bool shown = FakeFossil.CallerReceived.find(
                     "I found the following message(s) in your mailbox:") != std::string::npos;
    EXPECT_EQ(row.found, shown);
    EXPECT_EQ(row.found, FakeFossil.CallerKeys.empty());
    EXPECT_EQ(!row.found, FakeFossil.CallerReceived.find(" Sorry, no mail to you found...\r\n") !=
                              std::string::npos);
    EXPECT_EQ(MessageRecordSize,
              static_cast<int>(fs::file_size(MessageFileName)));  // nothing deleted
    EXPECT_FALSE(Door.MessageFile.fd >= 0);
  }
}

// The first pass has no file at all, the second a file of zero bytes; both must end alike.
TEST_F(MailCheckTest, NoOrEmptyMessageFileGivesTheNoticeAndLeavesNoFile) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    if (empty) std::ofstream("Swapola.Msg").close();
    FakeFossil.CallerReceived.clear();
    MailCheck();
    EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(
                                     "\x1b[0;1;34m Checking for any messages left to you..."
                                     "\r\n\r\n\x1b[0;1;31m Sorry, no mail to you found...\r\n"));
    // After the first pass this shows that looking for mail created no file, after the second that
    // the empty one was removed.
    EXPECT_FALSE(fs::exists("Swapola.Msg"));
    EXPECT_DOUBLE_EQ(1.0, FakePausedSeconds);
    // Without the reset the pause of the first pass would still count, and the second would not
    // measure 1.0 by itself.
    FakeClockReset();
  }
}

// None of the ten records is for the caller, so no box is drawn and its yellow labels cannot add
// to the count.
TEST_F(MailCheckTest, EveryRecordReadSendsOneColourChange) {
  WriteMessages(std::vector<std::string>(10, "Somebody Else"));
  FakeFossil.CallerReceived.clear();
  MailCheck();
  size_t yellows = 0;
  for (size_t at = FakeFossil.CallerReceived.find("\x1b[0;1;33m"); at != std::string::npos;
       at = FakeFossil.CallerReceived.find("\x1b[0;1;33m", at + 1)) {
    ++yellows;
  }
  EXPECT_EQ(10u, yellows);
}

}  // namespace

namespace {

// Every row of the box, colours included: the fields at their full width keep
// the right edge in column 77.
TEST_F(MailCheckTest, MailboxIsTheWholeBox) {
  MessageRecord m;
  BlankMessage(&m);
  SetField(m.MsgDate, "01-14-1991");
  SetField(m.MsgFrom, "Jane Doe");
  SetField(m.MsgTo, "john smith");
  SetField(m.MsgSubject, "Your bicycle");
  for (int i = 0; i < 10; ++i) SetField(m.MsgLine[i], "line " + std::to_string(i + 1));
  SetField(m.MsgLine[9], std::string(70, 'x'));
  WriteBytes("Swapola.Msg", std::string(reinterpret_cast<const char*>(&m), sizeof m));
  Keys("n\r");
  MailCheck();

  // The text must not be longer than the width: the subtraction is unsigned and would wrap to a
  // huge count.
  auto pad = [](const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
  };
  const std::string red = HiRed, yellow = HiYellow, cyan = HiCyan;
  // Between the two edges each row has 75 columns. The date row is 8 for the label, 10 for the
  // date and 57 blanks; the subject row is 8, 50 and 17.
  std::vector<std::string> rows = {
      yellow + " I found the following message(s) in your mailbox: ",
      red + "\xC9" + std::string(75, '\xCD') + "\xBB",
      red + "\xBA" + yellow + "  Date: " + cyan + "01-14-1991" + red + std::string(57, ' ') +
          "\xBA",
      red + "\xBA" + yellow + "  From: " + cyan + pad("Jane Doe", 35) + red + std::string(32, ' ') +
          "\xBA",
      red + "\xBA" + yellow + "    To: " + cyan + pad("john smith", 35) + red +
          std::string(32, ' ') + "\xBA",
      red + "\xBA" + yellow + "  Subj: " + cyan + pad("Your bicycle", 50) + red +
          std::string(17, ' ') + "\xBA",
      red + "\xBA" + std::string(75, ' ') + "\xBA",
  };
  // A one-digit number gets a leading blank, so the label is 4 columns wide as with "10: ", and 4
  // + 70 + 1 again makes 75.
  for (int i = 1; i <= 9; ++i) {
    rows.push_back(red + "\xBA" + yellow + " " + std::to_string(i) + ": " + cyan +
                   pad("line " + std::to_string(i), 70) + red + " \xBA");
  }
  rows.push_back(red + "\xBA" + yellow + "10: " + cyan + std::string(70, 'x') + red + " \xBA");
  rows.push_back(red + "\xC8" + std::string(75, '\xCD') + "\xBC");
  rows.push_back("");
  rows.push_back(" Do you wish to delete this message (Y/n)? ");
  const std::string& out = FakeFossil.CallerReceived;
  size_t at = out.find(rows[0]);
  ASSERT_NE(std::string::npos, at) << out;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // The question is the last row and has no line end, because the cursor waits behind it for the
    // answer.
    const std::string row = rows[i] + (i + 1 < rows.size() ? "\r\n" : "");
    EXPECT_EQ(row, out.substr(at, row.size()));
    // The next row must start exactly where this one ended, so stray bytes between two rows fail
    // the test too.
    at += row.size();
  }
}

}  // namespace
