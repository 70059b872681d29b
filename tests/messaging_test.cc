// Messages between callers through the real door: the editor writes one
// record, the addressee's next visit finds it at log-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "tests/harness/door_fixture.h"
#include "tests/harness/harness.h"

namespace {

// Ten times as fast, on a fixed day, so that the one-second pauses cost little.
const std::vector<std::string> Clock = FakeTimeEnv("@1991-01-15 12:00:00 x10");

// A message of the day before the visit.
std::string Message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::vector<std::string>& lines) {
  return MessageBytes("01-14-1991", from, to, subject, lines);
}

class Messaging : public DoorProgramTest {
 protected:
  // Starts a visit of `first last` and passes the introduction.
  void StartVisit(const std::string& first, const std::string& last) {
    Visit v;
    v.callerFirst = first;
    v.callerLast = last;
    WriteDoorSetup(dir.path, v);
    StartDoor(&door, dir.path, Clock);
    ASSERT_TRUE(WaitCaller(&door, PressEnter));
    SendCaller(&door, "\r");
  }
  // The notice stays only a second before the menu replaces it.
  bool SawNoMail() {
    return door.callerBytes.find(" Sorry, no mail to you found...") != std::string::npos;
  }
  std::string Messages() { return ReadBytes(dir.path + "/Swapola.Msg"); }
};

TEST_F(Messaging, WrittenMessageIsStoredAndFoundByItsAddressee) {
  StartVisit("JANE", "DOE");
  ASSERT_TRUE(AtMenu());
  EXPECT_TRUE(SawNoMail());
  SendCaller(&door, "L");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  EXPECT_TRUE(RowStarts(2, "    Enter a message: Maximum 10 lines, to abort, press ENTER"));
  EXPECT_TRUE(RowStarts(5, "Date: 01-15-1991"));
  EXPECT_TRUE(RowStarts(6, "From: Jane Doe"));
  SendCaller(&door, "john smith\rYour bicycle\r");
  ASSERT_TRUE(WaitCaller(&door, "   1: "));
  SendCaller(&door, "one\rtwo\rthree\rfour\rfive\rsix\r\r");
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  // The listing: header on rows 1-4, line k on row k + 5, the prompt on 18.
  EXPECT_TRUE(RowStarts(3, "  To: john smith"));
  EXPECT_TRUE(RowStarts(4, "Subj: Your bicycle"));
  EXPECT_TRUE(RowStarts(8, "   3: three"));
  EXPECT_TRUE(RowStarts(15, "  10: "));
  EXPECT_TRUE(RowStarts(18, "[A]bort, [D]elete Line, [E]dit Line, [L]ist Message, [S]ave : "));

  SendCaller(&door, "e");
  ASSERT_TRUE(RowStarts(19, "Which line do you wish to Edit: "));
  SendCaller(&door, "3\r");
  EXPECT_TRUE(RowStarts(19, "3: three"));
  EXPECT_TRUE(RowStarts(20, "Type in the new line or press Enter to keep it as is."));
  EXPECT_TRUE(RowStarts(21, "3: "));
  SendCaller(&door, "THREE, edited\r");
  EXPECT_TRUE(RowStarts(8, "   3: THREE, edited"));
  EXPECT_TRUE(RowStarts(19, std::string(80, ' ')));
  EXPECT_TRUE(RowStarts(21, std::string(80, ' ')));

  SendCaller(&door, "c");  // accepted although the prompt does not show it
  ASSERT_TRUE(WaitCaller(&door, "   7: "));
  SendCaller(&door, "seven\reight\r\r");
  ASSERT_TRUE(RowStarts(13, "   8: eight"));
  SendCaller(&door, "s");
  QuitAtMenu();
  const std::string record =
      Message("Jane Doe", "john smith", "Your bicycle",
              {"one", "two", "THREE, edited", "four", "five", "six", "seven", "eight"})
          .replace(0, 10, "01-15-1991");
  ASSERT_EQ(830u, record.size());
  EXPECT_EQ(record, Messages());

  // The addressee's next visit: the box, then Enter deletes the message.
  StartVisit("JOHN", "SMITH");
  ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"));
  int row = 0, col = 0;
  ASSERT_TRUE(EmulatorFind(door.caller, "  From: Jane Doe", &row, &col));
  EXPECT_EQ(2, col);
  EXPECT_EQ(Utf8("\xBA  From: Jane Doe" + std::string(27 + 32, ' ') + "\xBA"),
            Row(row).substr(0, Utf8("\xBA").size() * 2 + 75));
  EXPECT_NE(std::string::npos, Row(row + 6).find(Utf8(" 3: THREE, edited")));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  EXPECT_EQ("", Messages());
  EXPECT_EQ(record, ReadBytes(dir.path + "/Swapola.$$$"));  // the old message file
  QuitAtMenu();
  EXPECT_FALSE(FileThere(dir.path + "/Swapola.$$$"));
}

TEST_F(Messaging, MailboxAnswers) {
  const std::string others = Message("Jane Doe", "Someone Else", "Not yours", {});
  const std::string two = Message("Jane Doe", "john smith", "Subject two", {"first"});
  const std::string five = Message("Ann Lee", "JOHN SMITH", "Subject five", {"second"});
  const std::string file = others + two + others + others + five;
  const struct {
    const char* name;
    std::vector<std::string> answers;   // each sent once the delete question shows again
    std::vector<std::string> subjects;  // the message shown before each answer
    std::string after;
  } rows[] = {
      {"Enter deletes the first found", {"\r"}, {"Subject two"}, others + others + others + five},
      {"y deletes too", {"y\r"}, {"Subject two"}, others + others + others + five},
      {"n keeps both", {"n\r"}, {"Subject two"}, file},
      {"x passes to the next", {"x\r", "n\r"}, {"Subject two", "Subject five"}, file},
      {"a blank shows the same again", {" \r", "N\r"}, {"Subject two", "Subject two"}, file},
      {"passing all ends in the notice", {"x\r", "x\r"}, {"Subject two", "Subject five"}, file},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(dir.path + "/Swapola.Msg", file);
    StartVisit("JOHN", "SMITH");
    for (size_t i = 0; i < r.answers.size(); ++i) {
      ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?"));
      int row = 0, col = 0;
      ASSERT_TRUE(EmulatorFind(door.caller, "  Subj: " + r.subjects[i], &row, &col));
      SendCaller(&door, r.answers[i]);
      // The next screen replaces the question (or shows it again lower down).
      Pump(&door, 300);
    }
    if (std::string(r.name) == "passing all ends in the notice") {
      ASSERT_TRUE(AtMenu());
      EXPECT_TRUE(SawNoMail());
    }
    QuitAtMenu();
    EXPECT_EQ(r.after, Messages());
  }
}

TEST_F(Messaging, MailCheckSurvivesOddMessageFiles) {
  const std::string mine = Message("Jane Doe", "John Smith", "For you", {});
  const std::string other = Message("Jane Doe", "Ann Lee", "Not yours", {});
  std::string large;
  for (int i = 0; i < 3000; ++i) large += other;
  const struct {
    const char* name;
    std::string file;
    std::string answer;  // "" when no message may show
    std::string after;
  } rows[] = {
      {"a leading blank matches too", Message("Jane Doe", " John Smith", "x", {}), "n\r",
       Message("Jane Doe", " John Smith", "x", {})},
      {"a short fragment is no record", mine + std::string(300, 'z'), "n\r",
       mine + std::string(300, 'z')},
      {"half a record counts and reads blank", mine + std::string(415, 'z'), "x\r",
       mine + std::string(415, 'z')},
      {"thousands of messages, the last one mine", large + mine, "\r", large},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(dir.path + "/Swapola.Msg", r.file);
    StartVisit("JOHN", "SMITH");
    if (!r.answer.empty()) {
      ASSERT_TRUE(WaitCaller(&door, "Do you wish to delete this message (Y/n)?", 15000));
      SendCaller(&door, r.answer);
    }
    ASSERT_TRUE(AtMenu());
    EXPECT_EQ(r.answer != "\r" && r.answer != "n\r", SawNoMail());
    QuitAtMenu();
    EXPECT_TRUE(r.after == Messages()) << Messages().size() << " bytes";
  }
}

TEST_F(Messaging, EditorRefusesBadLineNumbersAndAborts) {
  StartVisit("JANE", "DOE");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "l");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Ann Lee\rLamp\rone\rtwo\rthree\rfour\rfive\rsix\r\r");
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  SendCaller(&door, "qd");  // q does nothing here
  ASSERT_TRUE(RowStarts(19, "Which line do you wish to Delete: "));
  // Each refused answer asks again; an accepted one would leave the dialog and
  // the rest would fall on the command prompt, which ignores digits.
  for (const char* bad : {"0\r", "11\r", "x\r", "99\r", "  \r"}) {
    SendCaller(&door, bad);
    Pump(&door, 200);
    EXPECT_TRUE(RowStarts(19, "Which line do you wish to Delete: "));
  }
  SendCaller(&door, " 4\r");
  ASSERT_TRUE(RowStarts(20, "Is this the line you wish to delete (Y/N): "));
  EXPECT_TRUE(RowStarts(19, " 4: four"));
  SendCaller(&door, "y\r");
  ASSERT_TRUE(RowStarts(9, "    4:"));
  EXPECT_TRUE(RowStarts(10, "   5: five"));
  SendCaller(&door, "s");

  // A second message in the same visit starts empty; lower-case a aborts it.
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "l");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Ann Lee\rSecond\r");
  EXPECT_TRUE(RowStarts(10, "   1: "));  // the menu set the line counter back
  SendCaller(&door, "\r");
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  EXPECT_TRUE(RowStarts(6, "   1: " + std::string(74, ' ')));
  EXPECT_TRUE(RowStarts(8, "   3: " + std::string(74, ' ')));
  SendCaller(&door, "a");
  ASSERT_TRUE(WaitCaller(&door, "Aborted!"));
  QuitAtMenu();
  std::string saved = Messages();
  ASSERT_EQ(830u, saved.size());
  EXPECT_EQ(
      Message("Jane Doe", "Ann Lee", "Lamp", {"one", "two", "three", "", "five", "six"}).substr(10),
      saved.substr(10));
}

TEST_F(Messaging, TenLinesFillTheMessageAndAnEmptyOneSavesBlankLines) {
  StartVisit("JANE", "DOE");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "L");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  std::vector<std::string> ten;
  std::string typed = "Ann Lee\rTen\r";
  for (int i = 1; i <= 10; ++i) {
    ten.push_back("line " + std::to_string(i));
    typed += ten.back() + "\r";
  }
  // The tenth line ends the entry without an empty one; C then has nothing to
  // read, so the "s" after it saves instead of landing in a line.
  SendCaller(&door, typed);
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  EXPECT_TRUE(RowStarts(15, "  10: line 10"));
  SendCaller(&door, "c");
  ASSERT_TRUE(WaitCaller(&door, "Continue..."));
  Pump(&door, 1500);
  EXPECT_TRUE(RowStarts(18, "[A]bort, [D]elete Line, [E]dit Line, [L]ist Message, [S]ave : "));
  SendCaller(&door, "s");
  ASSERT_TRUE(AtMenu());

  SendCaller(&door, "L");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Bob Roe\rNothing\r\r");
  ASSERT_TRUE(WaitCaller(&door, "[S]ave : "));
  SendCaller(&door, "S");
  QuitAtMenu();
  std::string saved = Messages();
  ASSERT_EQ(2u * MessageRecordSize, saved.size());
  EXPECT_EQ(Message("Jane Doe", "Ann Lee", "Ten", ten).substr(10), saved.substr(10, 820));
  EXPECT_EQ(Message("Jane Doe", "Bob Roe", "Nothing", {}).substr(10), saved.substr(840));
}

TEST_F(Messaging, EmptyAddresseeOrSubjectWritesNothing) {
  StartVisit("JANE", "DOE");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "L");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "\r");
  ASSERT_TRUE(AtMenu());
  SendCaller(&door, "L");
  ASSERT_TRUE(WaitCaller(&door, "  To: "));
  SendCaller(&door, "Ann Lee\r\r");
  ASSERT_TRUE(WaitCaller(&door, "You must enter a subject!"));
  EXPECT_TRUE(RowStarts(7, std::string(27, ' ') + "You must enter a subject!"));
  SendCaller(&door, "\r");
  QuitAtMenu();
  EXPECT_FALSE(FileThere(dir.path + "/Swapola.Msg"));
}

}  // namespace
