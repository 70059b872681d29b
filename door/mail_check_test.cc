#include <filesystem>
#include <fstream>

#include "door/test_fixture.h"

namespace {

namespace fs = std::filesystem;

class MailCheckTest : public DoorTest {};

void WriteMessages(const std::vector<std::string>& addressees) {
  std::ofstream out("Swapola.Msg", std::ios::binary);
  for (const std::string& to : addressees) {
    MessageRecord m;
    BlankMessage(&m);
    SetField(m.MsgDate, "01-14-1991");
    SetField(m.MsgFrom, "Jane Doe");
    SetField(m.MsgTo, to);
    SetField(m.MsgSubject, "Your bicycle");
    out.write(reinterpret_cast<const char*>(&m), sizeof m);
  }
}

TEST_F(MailCheckTest, AddresseeIgnoresLetterCaseAndTrailingBlanksOnly) {
  const struct {
    std::string to;
    bool found;
  } rows[] = {
      {"John Smith", true},   {"john smith", true},   {"JOHN SMITH  ", true},
      {" John Smith", false}, {"John  Smith", false}, {"John Smith.", false},
      {"John", false},        {"Smith John", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.to);
    WriteMessages({row.to});
    FakeCallerKeys = {'n', '\r'};
    FakeCallerReceived.clear();
    MailCheck();
    bool shown = FakeCallerReceived.find("I found the following message(s) in your mailbox:") !=
                 std::string::npos;
    EXPECT_EQ(row.found, shown);
    EXPECT_EQ(row.found, FakeCallerKeys.empty());
    EXPECT_EQ(!row.found,
              FakeCallerReceived.find(" Sorry, no mail to you found...\r\n") != std::string::npos);
    EXPECT_EQ(830, static_cast<int>(fs::file_size("Swapola.Msg")));  // nothing deleted
    EXPECT_FALSE(DataFileIsOpen(MessageFile));
  }
}

TEST_F(MailCheckTest, NoOrEmptyMessageFileGivesTheNoticeAndLeavesNoFile) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    if (empty) std::ofstream("Swapola.Msg").close();
    FakeCallerReceived.clear();
    MailCheck();
    EXPECT_NE(std::string::npos,
              FakeCallerReceived.find("\x1b[0;1;34m Checking for any messages left to you..."
                                      "\r\n\r\n\x1b[0;1;31m Sorry, no mail to you found...\r\n"));
    EXPECT_FALSE(fs::exists("Swapola.Msg"));
    EXPECT_DOUBLE_EQ(1.0, FakePausedSeconds);
    FakeClockReset();
  }
}

TEST_F(MailCheckTest, EveryRecordReadSendsOneColourChange) {
  WriteMessages(std::vector<std::string>(10, "Somebody Else"));
  FakeCallerReceived.clear();
  MailCheck();
  size_t yellows = 0;
  for (size_t at = FakeCallerReceived.find("\x1b[0;1;33m"); at != std::string::npos;
       at = FakeCallerReceived.find("\x1b[0;1;33m", at + 1)) {
    ++yellows;
  }
  EXPECT_EQ(10u, yellows);
}

}  // namespace
