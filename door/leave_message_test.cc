#include <string>
#include <vector>

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

class LeaveMessageTest : public DoorTest {};

std::string Erased(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "\b \b";
  return s;
}

// The ten stored message lines of the only record in the message file.
std::vector<std::string> SavedLines() {
  std::string data = ReadBytes(MessageFileName);
  std::vector<std::string> lines;
  if (data.size() != MessageRecordSize) return lines;
  for (size_t i = 0; i < 10; ++i) lines.push_back(FieldTrimmed(data.data() + 130 + i * 70, 70));
  return lines;
}

TEST_F(LeaveMessageTest, DialogAnswersThatChangeNothing) {
  Keys(std::string("Ann Lee\rLamp\rone\rtwo\rthree\r\r") +
       "e2\r\r" +   // Edit line 2, Enter keeps it
       "d1\rn\r" +  // Delete line 1, not confirmed
       "d\r" +      // no line number: back to the prompt
       "e3\rnew three\r" + "s");
  LeaveMessage();
  EXPECT_EQ((std::vector<std::string>{"one", "two", "new three", "", "", "", "", "", "", ""}),
            SavedLines());
  const std::string& out = FakeFossil.CallerReceived;
  // Each command word stays a second, then goes again.
  EXPECT_EQ(5.0, FakePausedSeconds);
  EXPECT_NE(std::string::npos, out.find("Edit Line" + Erased(9)));
  EXPECT_NE(std::string::npos, out.find("Delete Line" + Erased(11)));
  EXPECT_NE(std::string::npos, out.find("Saving!" + Erased(7)));
  // The empty line number clears the question's row before the prompt returns.
  EXPECT_NE(std::string::npos, out.find("\r\n\x1b[19;1H\x1b[0K\r\n\r\n\x1b[18;1H"));
  EXPECT_FALSE(Door.MessageFile.fd >= 0);
}

TEST_F(LeaveMessageTest, RefusedLineNumbersDoNotScrollTheConsole) {
  // Each refused answer ends a line; counted from the dialog's start, 25 of
  // them would carry the count past row 23 and scroll the console's window
  // away from the caller's screen.
  std::string keys = "Ann Lee\rLamp\rone\r\rd";
  for (int i = 0; i < 25; ++i) keys += "0\r";
  Keys(keys + "\ra");
  LeaveMessage();
  EXPECT_EQ(0u, ScreenRowText(ConsoleScreen, 1).find("Date: 01-15-1991"));
  EXPECT_EQ(0u, ScreenRowText(ConsoleScreen, 6).find("   1: one"));
  EXPECT_LT(Output.WindowLine, 23);
  EXPECT_EQ("", ReadBytes(MessageFileName));
}

}  // namespace

namespace {

// Line 10 has one blank less before its number, in the entry, in both
// dialogs and in the listing; L lists the message as it stands.
TEST_F(LeaveMessageTest, LineTenInEveryFormAndTheListing) {
  const std::vector<std::string> typed = {"one", "two",   "three", "four", "five",
                                          "six", "seven", "eight", "nine", "ten"};
  std::string keys = "Ann Lee\rLamp\r";
  for (const std::string& line : typed) keys += line + "\r";
  Keys(keys + "d10\ry\r" + "e10\rTEN, again\r" + "l" + "s");
  LeaveMessage();
  std::vector<std::string> lines = typed;
  lines[9] = "TEN, again";
  EXPECT_EQ(lines, SavedLines());

  const std::string& out = FakeFossil.CallerReceived;
  const std::string white = HiWhite, cyan = HiCyan, yellow = HiYellow;
  const std::string prompt = "\r\n\r\n\x1b[18;1H";
  EXPECT_NE(std::string::npos, out.find(white + "  10: " + cyan + white + "ten\r\n"));
  EXPECT_NE(std::string::npos, out.find("\x1b[15;1H\x1b[0K" + white + "  10:" + prompt));
  EXPECT_NE(std::string::npos,
            out.find("\x1b[15;1H\x1b[0K" + white + "  10: " + cyan + "TEN, again" + prompt));

  std::string listing = "\x1b[2J\x1b[H" + yellow + "Date: " + cyan + "01-15-1991\r\n" + yellow +
                        "From: " + cyan + "John Smith\r\n" + yellow + "  To: " + cyan +
                        "Ann Lee\r\n" + yellow + "Subj: " + cyan + "Lamp\r\n\r\n";
  for (int k = 1; k <= 10; ++k) {
    listing +=
        white + (k < 10 ? "   " : "  ") + std::to_string(k) + ": " + cyan + lines[k - 1] + "\r\n";
  }
  const std::string listed = "List Message" + Erased(12);
  ASSERT_NE(std::string::npos, out.find(listed));
  EXPECT_EQ(listing + "\r\n" + prompt,
            out.substr(out.find(listed) + listed.size(), listing.size() + 2 + prompt.size()));

  // The screen the listing left, the dialogs' rows cleared.
  std::vector<std::string> screen = {"Date: 01-15-1991", "From: John Smith", "  To: Ann Lee",
                                     "Subj: Lamp", ""};
  for (int k = 1; k <= 10; ++k) {
    screen.push_back((k < 10 ? "   " : "  ") + std::to_string(k) + ": " + lines[k - 1]);
  }
  screen.insert(
      screen.end(),
      {"", "", "[A]bort, [D]elete Line, [E]dit Line, [L]ist Message, [S]ave :", "", "", ""});
  for (size_t row = 1; row <= screen.size(); ++row) {
    SCOPED_TRACE(row);
    std::string text = screen[row - 1];
    text.resize(ScreenCols, ' ');
    EXPECT_EQ(text, ScreenRowText(ConsoleScreen, static_cast<int>(row)));
  }
}

}  // namespace
