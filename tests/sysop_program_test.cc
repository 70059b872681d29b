// swsysop as the SysOp and cron run it: in an 80 x 25 pseudo-terminal read
// through a terminal emulator, and unattended with its output on a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/records.h"
#include "tests/harness/harness.h"

// Drives the swsysop executable from outside and judges it by its screen, its exit status and the
// exact bytes it leaves in the data files. The builders turn records into raw bytes, a test writes
// them as Swapola.Dat or Swapola.Msg, runs the program and compares the files with slices of the
// same bytes. Interactive tests share the fixture's directory and process, and wait for a screen's
// text or colour before sending the next key. Purges given on the command line mostly go through
// RunPiped, which fixes the date, so that cutoffs and progress lines come out the same on any day.
extern char** environ;

namespace {

// The interactive program's clock at ten times the speed: the second after
// "You have selected: " passes in a tenth.
const std::vector<std::string> Quick = FakeTimeEnv("+0 x10");

// Builds one item record exactly as it lies in the data file. The record is blanked before the
// fields are set, so the fields not named here hold the same bytes in each ad and whole files can
// be compared byte for byte.
std::string AdBytes(const std::string& name, const std::string& date) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, "JOHN SMITH");
  SetField(r.DateEntered, date);
  SetField(r.ItemName, name);
  SetField(r.Description[0], "first line of " + name);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string MessageBytes(const std::string& subject) {
  MessageRecord r;
  BlankMessage(&r);
  SetField(r.MsgDate, "01-15-1991");
  SetField(r.MsgFrom, "JOHN SMITH");
  SetField(r.MsgTo, "Sam Sysop");
  SetField(r.MsgSubject, subject);
  SetField(r.MsgLine[0], "text of " + subject);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Every ad has the same date, so a purge takes all of them or none. Ad i starts at (i - 1) *
// ItemRecordSize, which is how the tests cut single records out of the result; Ads(0) is an empty
// file.
std::string Ads(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += AdBytes("ad " + std::to_string(i), "01-15-1991");
  return bytes;
}

// Runs swsysop with the clock set to `when` by libfaketime, as under cron.
PipedRun RunPiped(const std::vector<std::string>& args, const std::string& when) {
  // The "@" makes libfaketime start the clock at that moment and let it run on, so "today" inside
  // the program is the date in `when`.
  return RunSysopPiped(args, FakeTimeEnv("@" + when));
}

// Gives each test a directory and at most one interactive program at a time. The tests name data
// files without a path while the program gets dir_.path, so both must lead to the same directory.
class Sysop : public testing::Test {
 protected:
  void SetUp() override { TempDirMake(&dir_); }
  // Runs after a failed ASSERT too, when the program may still be waiting at some screen. It is
  // stopped before its directory is removed, so that it cannot write there during the removal.
  void TearDown() override {
    Stop(&p_);
    TempDirRemove(&dir_);
  }

  // Starts the menu program and passes the title screen.
  void StartAtMenu() {
    StartSysop(&p_, dir_.path, {}, Quick);
    ASSERT_TRUE(WaitConsole(&p_, "Swapola v2.2 - SysOp Editor Program"));
    // A key is sent only once the screen that reads it is showing; the second wait makes sure that
    // the menu is up before a test sends its first choice.
    SendConsole(&p_, "\r");
    ASSERT_TRUE(WaitConsole(&p_, "Make your selection, or [ESC] to quit"));
  }

  // Waits until the cell shows `fg` on `bg`.
  bool WaitColor(int row, int col, int fg, int bg, int ms = 5000) {
    // Looks first and pumps afterwards, so a cell that already has the colour passes at once. The
    // limit counts the pumped time: 5000 ms are 250 looks, 20 ms apart. Starting from -2 keeps a
    // cell that could not be read from matching.
    for (int waited = 0; waited < ms; waited += 20) {
      int f = -2, b = -2;
      EmulatorCellColor(p_.console, row, col, &f, &b);
      if (f == fg && b == bg) return true;
      Pump(&p_, 20);
    }
    return false;
  }

  // The highlighted menu row, or 0 when none shows the bar.
  int LitRow() {
    // The bar is blue on white (1 on 7), tested at column 27 of rows 5 to 9. A second lit row
    // turns the result into -1, so a bar drawn twice fails the comparison as surely as a missing
    // one.
    int lit = 0;
    for (int row = 5; row <= 9; ++row) {
      int f = -2, b = -2;
      EmulatorCellColor(p_.console, row, 27, &f, &b);
      if (f == 1 && b == 7) lit = lit == 0 ? row : -1;
    }
    return lit;
  }

  // Needs the program to be at the menu, where Escape quits; the purge screen, for one, ignores
  // that key.
  void EndWithEscape() {
    SendConsole(&p_, "\x1b");
    ASSERT_TRUE(WaitExit(&p_));
    EXPECT_EQ(0, p_.exitStatus);
  }

  TempDir dir_;
  Program p_;
};

TEST_F(Sysop, TitleScreenThenMenuWithItsBoxAndColours) {
  StartSysop(&p_, dir_.path, {"/X"}, Quick);
  ASSERT_TRUE(WaitConsole(&p_, "Swapola v2.2 - SysOp Editor Program"));
  // Rows and columns of the emulator count from 1 while substr counts from 0: offset 21 here is
  // the column 22 whose colour is tested next.
  EXPECT_EQ("Swapola v2.2 - SysOp Editor Program", EmulatorRow(p_.console, 11).substr(21, 35));
  EXPECT_TRUE(WaitColor(11, 22, 14, 1));
  EXPECT_EQ("Press Enter to continue;", EmulatorRow(p_.console, 23).substr(0, 24));
  EXPECT_TRUE(WaitColor(23, 1, 11, 0));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection, or [ESC] to quit"));
  Pump(&p_, 50);
  std::string across;
  for (int i = 0; i < 42; ++i) across += "═";
  // The length is in bytes, not columns: 16 blanks of one byte, then 44 box characters (two
  // corners and 42 bars) of three bytes each in UTF-8.
  EXPECT_EQ(std::string(16, ' ') + "╔" + across + "╗",
            EmulatorRow(p_.console, 1).substr(0, 16 + 44 * 3));
  EXPECT_EQ(std::string(16, ' ') + "╚" + across + "╝",
            EmulatorRow(p_.console, 11).substr(0, 16 + 44 * 3));
  EXPECT_TRUE(WaitColor(1, 17, 10, 1));
  EXPECT_TRUE(WaitColor(3, 21, 14, 1));
  const char* labels[] = {"[ A ] Listing of Ads", "[ B ] Erase an Ad", "[ C ] Read Messages",
                          "[ D ] Delete a Message", "[ E ] Erase old Ads"};
  for (int row = 5; row <= 9; ++row) {
    SCOPED_TRACE(row);
    std::string label = labels[row - 5];
    // Offset 28 is column 29, two columns right of column 27, the one that the colour tests read.
    EXPECT_EQ(label, EmulatorRow(p_.console, row).substr(26 + 2, label.size()));
  }
  EXPECT_TRUE(WaitColor(6, 27, 11, 1));
  EXPECT_EQ(5, LitRow());
  EndWithEscape();
}

TEST_F(Sysop, BarMovesWrapsAndRunsOnlyOnEnter) {
  StartAtMenu();
  struct Step {
    const char* keys;
    int lit;
  } steps[] = {
      {"\x1b[A", 9},                 // Up from the first entry wraps to the last
      {"\x1b[B", 5},                 // and Down from the last back to the first
      {"\x1b[B", 6}, {"c", 7},       // a letter moves the bar without running the entry
      {"A", 7},                      // upper case is no menu key
      {"x", 7},      {"\x1b[C", 7},  // neither is Right
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    SendConsole(&p_, s.keys);
    ASSERT_TRUE(WaitColor(s.lit, 27, 1, 7));
    // Three of the steps leave the bar on row 7, so the wait above succeeds before the key has had
    // any effect. The pause gives a wrong move time to show before LitRow looks.
    Pump(&p_, 100);
    EXPECT_EQ(s.lit, LitRow());
    EXPECT_NE(std::string::npos, EmulatorText(p_.console).find("Make your selection"));
  }
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "You have selected: Read Messages"));
  ASSERT_TRUE(WaitConsole(&p_, "There are no messages to read!"));
  EXPECT_EQ("There are no messages to read!", EmulatorRow(p_.console, 11).substr(24, 30));
  EXPECT_EQ("Press Enter to continue;", EmulatorRow(p_.console, 20).substr(0, 24));
  EXPECT_TRUE(WaitColor(11, 25, 14, 0));
  // The test wrote no message file, so this one was made by the program when it looked for
  // messages, and it is empty.
  EXPECT_EQ("", ReadBytes("Swapola.Msg"));
  EXPECT_TRUE(FileThere("Swapola.Msg"));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_TRUE(WaitColor(7, 27, 1, 7));  // the bar stays where it was
  EndWithEscape();
}

TEST_F(Sysop, AdBoxOfRecordTenKeepsItsRightEdge) {
  std::string items = Ads(10);
  // A damaged name holding control bytes must show as glyphs, not move the cursor.
  ItemRecord odd;
  // Record ten starts after nine whole records. It is copied out, changed and put back in place,
  // so the file keeps its length and the other nine ads their bytes.
  items.copy(reinterpret_cast<char*>(&odd), ItemRecordSize, 9 * ItemRecordSize);
  std::memcpy(odd.ItemName, "ad\r\n\b\x07!", 7);
  items.replace(9 * ItemRecordSize, ItemRecordSize, reinterpret_cast<char*>(&odd), ItemRecordSize);
  WriteBytes("Swapola.Dat", items);
  StartAtMenu();
  SendConsole(&p_, "\r");
  for (int n = 1; n <= 9; ++n) {
    // The blank after the number ends it: without it, the text for record 1 would also match
    // record 10.
    ASSERT_TRUE(WaitConsole(&p_, "Record No.  : " + std::to_string(n) + " ")) << n;
    SendConsole(&p_, "\r");
  }
  ASSERT_TRUE(WaitConsole(&p_, "Record No.  : 10 "));
  Pump(&p_, 100);
  int row = 0;
  // The box's row is looked up, as ten boxes have passed over the screen by now. Zero means not
  // found, and row 1 would leave no room for the top edge.
  for (int r = 1; r <= 25; ++r)
    if (EmulatorRow(p_.console, r).find("Record No.  : 10 ") != std::string::npos) row = r;
  ASSERT_GT(row, 1);
  // Between the edges lie 74 columns: 19 of text up to the blank after "10", then 55 blanks. With
  // two edges and four blanks outside, that makes 80. A two-digit number must take its extra
  // column from the padding, or the right edge would shift.
  EXPECT_EQ("║  Record No.  : 10 " + std::string(55, ' ') + "║    ", EmulatorRow(p_.console, row));
  EXPECT_EQ(Utf8("\xBA  Entered by  : JOHN SMITH" + std::string(25 + 23, ' ') + "\xBA    "),
            EmulatorRow(p_.console, row + 1));
  // The seven bytes of the name take seven columns, control bytes included, and 51 blanks fill the
  // field to 58. A carriage return or backspace that was obeyed would break this row.
  EXPECT_EQ(Utf8("\xBA  Name of Item: ad\x0d\x0a\x08\x07!" + std::string(51, ' ') + "\xBA    "),
            EmulatorRow(p_.console, row + 3));
  EXPECT_EQ("Press Enter to continue;", EmulatorRow(p_.console, row + 11).substr(0, 24));
  EXPECT_TRUE(WaitColor(row, 3, 13, 0));
  EXPECT_TRUE(WaitColor(row, 18, 14, 0));
  EXPECT_TRUE(WaitColor(row + 1, 3, 12, 0));
  EXPECT_TRUE(WaitColor(row + 5, 3, 3, 0));
  EXPECT_TRUE(WaitColor(row + 5, 7, 11, 0));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  // Listing only reads: the control bytes are shown as glyphs but stay in the file unchanged.
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
  EndWithEscape();
}

TEST_F(Sysop, ErasingRecordTwoOfThreeKeepsTheOldFileAsScratchUntilTheEnd) {
  const std::string items = Ads(3);
  WriteBytes("Swapola.Dat", items);
  StartAtMenu();
  SendConsole(&p_, "b\r");
  ASSERT_TRUE(WaitConsole(&p_, "Enter the Record No. to Erase [Max = 3 ] (or Enter to quit): "));
  SendConsole(&p_, "2\r");
  ASSERT_TRUE(WaitConsole(&p_, "Are you SURE you wish to Erase Record No. 2 (Y/N)? "));
  SendConsole(&p_, "y\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  // Record 1 and everything from the start of record 3, which is at 2 * ItemRecordSize. The
  // complete old file lives on under the scratch name until the program exits, so it must be
  // checked before Escape is sent.
  EXPECT_EQ(items.substr(0, ItemRecordSize) + items.substr(2 * ItemRecordSize),
            ReadBytes("Swapola.Dat"));
  EXPECT_EQ(items, ReadBytes("Swapola.$$$"));
  EXPECT_TRUE(WaitColor(6, 27, 1, 7));
  SendConsole(&p_, "\x1b");
  ASSERT_TRUE(WaitExit(&p_));
  EXPECT_EQ(0, p_.exitStatus);
  EXPECT_FALSE(FileThere("Swapola.$$$"));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(std::string(80, ' '), EmulatorRow(p_.console, r)) << r;
  int fg = -2, bg = -2;
  EmulatorCellColor(p_.console, 25, 80, &fg, &bg);
  EXPECT_EQ(0, bg);  // cleared in bright white on black
}

TEST_F(Sysop, EraseAnswersOtherThanYChangeNothing) {
  const std::string items = Ads(3);
  WriteBytes("Swapola.Dat", items);
  StartAtMenu();
  struct Case {
    const char* number;
    // Only a single y or Y erases, so "yes" counts as a refusal. Record numbers 0 and 4 lie
    // outside 1 to 3 and lead straight back to the menu, as an empty reply does.
    const char* answer;  // nullptr: the question must not come
  } cases[] = {{"1", "yes"}, {"1", ""}, {"3", "N"}, {"0", nullptr}, {"", nullptr}, {"4", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "/" + (c.answer ? c.answer : "-"));
    SendConsole(&p_, "b\r");
    ASSERT_TRUE(WaitConsole(&p_, "[Max = 3 ]"));
    SendConsole(&p_, std::string(c.number) + "\r");
    if (c.answer != nullptr) {
      ASSERT_TRUE(WaitConsole(&p_, "(Y/N)? "));
      SendConsole(&p_, std::string(c.answer) + "\r");
    }
    ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
    EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
    // A missing scratch file shows that the rewrite was not even begun, which equal contents alone
    // would not prove.
    EXPECT_FALSE(FileThere("Swapola.$$$"));
  }
  EndWithEscape();
}

TEST_F(Sysop, DeletingMessageTwoAfterAReplyAboveTheCount) {
  const std::string messages = MessageBytes("one") + MessageBytes("two") + MessageBytes("three");
  WriteBytes("Swapola.Msg", messages);
  StartAtMenu();
  SendConsole(&p_, "d\r");
  const std::string prompt = "Enter the message # to delete (or Enter to quit): ";
  ASSERT_TRUE(WaitConsole(&p_, prompt));
  EXPECT_TRUE(WaitColor(2, 1, 13, 0));
  SendConsole(&p_, "55\r");
  // Asked again: the prompt comes back in cyan, the old reply gone.
  ASSERT_TRUE(WaitColor(2, 1, 3, 0));
  // The whole row is compared, so a leftover "55" behind the prompt would fail here.
  EXPECT_EQ(prompt + std::string(80 - prompt.size(), ' '), EmulatorRow(p_.console, 2));
  EXPECT_EQ(messages, ReadBytes("Swapola.Msg"));
  SendConsole(&p_, "2\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(messages.substr(0, MessageRecordSize) + messages.substr(2 * MessageRecordSize),
            ReadBytes("Swapola.Msg"));
  EXPECT_EQ(messages, ReadBytes("Swapola.$$$"));
  EXPECT_TRUE(WaitColor(8, 27, 1, 7));
  EndWithEscape();
  EXPECT_FALSE(FileThere("Swapola.$$$"));
}

TEST_F(Sysop, MessageBoxesFollowEachOther) {
  WriteBytes("Swapola.Msg", MessageBytes("one") + MessageBytes("two"));
  StartAtMenu();
  SendConsole(&p_, "c\r");
  ASSERT_TRUE(WaitConsole(&p_, "Rec#:  1 "));
  Pump(&p_, 100);
  // The message box is one column wider than the ad box: 11 columns of text and 64 blanks make 75
  // between the edges, and three blanks outside complete the 80.
  EXPECT_EQ(Utf8("\xBA  Rec#:  1 " + std::string(64, ' ') + "\xBA   "), EmulatorRow(p_.console, 6));
  EXPECT_EQ(Utf8("\xBA  Subj: one" + std::string(47 + 17, ' ') + "\xBA   "),
            EmulatorRow(p_.console, 5));
  EXPECT_EQ("Press Enter to continue;", EmulatorRow(p_.console, 18).substr(0, 24));
  EXPECT_TRUE(WaitColor(2, 3, 13, 0));
  EXPECT_TRUE(WaitColor(7, 3, 3, 0));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Rec#:  2 "));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EndWithEscape();
}

TEST_F(Sysop, LongRepliesStayOnTheirRowAndAreAskedAgain) {
  WriteBytes("Swapola.Dat", Ads(3));
  StartAtMenu();
  SendConsole(&p_, "b\r");
  ASSERT_TRUE(WaitConsole(&p_, "[Max = 3 ]"));
  // 500 digits: no number of 16 bits, so the question stays.
  SendConsole(&p_, std::string(500, '7') + "\r");
  // A rejected reply brings the same question back, so there is no new text to wait for; the test
  // lets time pass instead. Row 12 must stay blank, or the long input has run over into it.
  Pump(&p_, 300);
  EXPECT_EQ(std::string(80, ' '), EmulatorRow(p_.console, 12));
  SendConsole(&p_, std::string(500, 'x') + "\b\b\r");
  Pump(&p_, 300);
  EXPECT_NE(std::string::npos, EmulatorText(p_.console).find("[Max = 3 ]"));
  EXPECT_EQ(std::string(80, ' '), EmulatorRow(p_.console, 12));
  // DEL, as many terminals send Backspace, takes the 1 back: an empty reply.
  SendConsole(&p_, "1\x7f\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(std::string::npos, EmulatorText(p_.console).find("(Y/N)"));
  EndWithEscape();
}

TEST_F(Sysop, InteractivePurgesAndEmptyRepliesChangeNothing) {
  // Quick leaves the real date in place, so the dates must hold whenever the test runs: 1995 is
  // more than 30 days ago and 2999 lies ahead. The empty reply keeps all three ads, the purge by
  // date takes the first and the purge by days the second.
  const std::string old = AdBytes("old", "01-01-1990"), mid = AdBytes("mid", "06-01-1995"),
                    late = AdBytes("new", "01-01-2999");
  WriteBytes("Swapola.Dat", old + mid + late);
  StartAtMenu();
  SendConsole(&p_, "e\r");
  ASSERT_TRUE(WaitConsole(&p_, "2) Purge by # days"));
  SendConsole(&p_, "1");
  ASSERT_TRUE(WaitConsole(&p_, "Enter the date to purge ads older than (MM-DD-YYYY): "));
  EXPECT_EQ("The Current Date is :", EmulatorRow(p_.console, 4).substr(0, 21));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(old + mid + late, ReadBytes("Swapola.Dat"));
  // Enter alone is enough, because the bar stayed on the purge entry when the menu came back.
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "2) Purge by # days"));
  SendConsole(&p_, "1");
  ASSERT_TRUE(WaitConsole(&p_, "(MM-DD-YYYY): "));
  SendConsole(&p_, "01-01-1990\r");  // the day itself goes too
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(mid + late, ReadBytes("Swapola.Dat"));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "2) Purge by # days"));
  SendConsole(&p_, "\x1b");  // a lone Escape is ignored here
  // Arrow keys begin with the same byte as Escape. The pause keeps the 2 from being read as the
  // rest of such a sequence.
  Pump(&p_, 700);
  SendConsole(&p_, "2");
  ASSERT_TRUE(WaitConsole(&p_, "Enter the number of days to keep in database (Enter quits): "));
  SendConsole(&p_, "30\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(late, ReadBytes("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Tmp"));
  EndWithEscape();
}

TEST_F(Sysop, UnattendedPurgeByDateOnAPipe) {
  WriteBytes("Swapola.Dat", AdBytes("a", "02-01-1990") + AdBytes("b", "12-20-1990") +
                                AdBytes("c", "01-14-1991") + AdBytes("d", "01-15-1991") +
                                AdBytes("e", "01-16-1991"));
  PipedRun run = RunPiped({"/P01-15-1991"}, "1991-01-15 12:00:00");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(
      "Purging messages older than : 01-15-1991\n 20% done\n 40% done\n 60% done\n 80% done\n"
      "100% done\nDone!  No problems to report...\n\n",
      run.out);
  // The cutoff day is included: the ad of 01-15 goes with the three older ones, and only the one
  // dated a day later is left.
  EXPECT_EQ(AdBytes("e", "01-16-1991"), ReadBytes("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Tmp"));
  EXPECT_FALSE(FileThere("Swapola.$$$"));
}

TEST_F(Sysop, UnattendedPurgeByDaysCountsLeapFebruary) {
  WriteBytes("Swapola.Dat", AdBytes("jan31", "01-31-1992") + AdBytes("feb01", "02-01-1992") +
                                AdBytes("dec", "12-31-1991") + AdBytes("today", "03-01-1992"));
  // February 1992 has 29 days, so 30 days before March 1 is January 31. That ad is exactly at the
  // limit and goes, while February 1 is 29 days old and stays. Counted with 28 days, January 31
  // would be only 29 days old and would be kept.
  PipedRun run = RunPiped({"/D", "30"}, "1992-03-01 12:00:00");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(
      "Purging messages older than : 30 days old.\n 25% done\n 50% done\n 75% done\n100% done\n"
      "Done!  No problems to report...\n\n",
      run.out);
  EXPECT_EQ(AdBytes("feb01", "02-01-1992") + AdBytes("today", "03-01-1992"),
            ReadBytes("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Tmp"));
}

TEST_F(Sysop, UnattendedProgressLines) {
  struct Row {
    int ads;
    const char* lines;
  } rows[] = {
      {3, " 33% done\n 67% done\n100% done\n"},
      {8,
       " 12% done\n 25% done\n 38% done\n 50% done\n 62% done\n 75% done\n 88% done\n100% done\n"},
      {0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ads);
    WriteBytes("Swapola.Dat", Ads(r.ads));
    PipedRun run = RunPiped({"-p", "12-31-1990"}, "1991-01-15 12:00:00");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::string("Purging messages older than : 12-31-1990\n") + r.lines +
                  "Done!  No problems to report...\n\n",
              run.out);
    EXPECT_EQ(Ads(r.ads), ReadBytes("Swapola.Dat"));
  }
}

TEST_F(Sysop, UnattendedDaysAloneKeepsOnlyLaterAds) {
  WriteBytes("Swapola.Dat",
             AdBytes("a", "01-14-1991") + AdBytes("b", "01-15-1991") + AdBytes("c", "01-16-1991"));
  // /D without a number means 0 days, which makes today the cutoff: the ad of the 15th goes too.
  // In the menu, a reply of 0 purges nothing.
  PipedRun run = RunPiped({"/D"}, "1991-01-15 12:00:00");
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(0u, run.out.find("Purging messages older than : 0 days old.\n"));
  EXPECT_EQ(AdBytes("c", "01-16-1991"), ReadBytes("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Tmp"));
}

TEST_F(Sysop, UnattendedPurgeInATerminalShowsTheScreen) {
  WriteBytes("Swapola.Dat", Ads(4));
  StartSysop(&p_, dir_.path, {"/P", "01-15-1991"});
  ASSERT_TRUE(WaitExit(&p_));
  EXPECT_EQ(0, p_.exitStatus);
  Pump(&p_, 50);
  EXPECT_EQ("Purging messages older than : 01-15-1991", EmulatorRow(p_.console, 1).substr(0, 40));
  // In a terminal the percentages overwrite each other on row 2, so that only the last is left and
  // the closing line follows on row 3. On a pipe each has a line of its own.
  EXPECT_EQ("100% done", EmulatorRow(p_.console, 2).substr(0, 9));
  EXPECT_EQ("Done!  No problems to report...", EmulatorRow(p_.console, 3).substr(0, 31));
  EXPECT_EQ("", ReadBytes("Swapola.Dat"));
}

TEST_F(Sysop, UnattendedFailuresNameTheFileAndLeaveTheItemFileAlone) {
  PipedRun missing = RunPiped({"/D30"}, "1991-01-15 12:00:00");
  EXPECT_NE(0, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("Swapola.Dat")) << missing.err;
  // Unlike the menu, which creates a missing file, the unattended purge must fail and leave no
  // file behind.
  EXPECT_FALSE(FileThere("Swapola.Dat"));
  EXPECT_FALSE(FileThere("Swapola.Tmp"));

  const std::string items = Ads(2);
  WriteBytes("Swapola.Dat", items);
  // The leftover is spelled TMP, while other tests look for Swapola.Tmp: it has to be found
  // whatever its case, and the notice must give the name as it stands. Both ads are of the cutoff
  // day, so a purge that went ahead would have emptied the item file.
  WriteBytes("Swapola.TMP", "ads of a purge that did not finish");
  PipedRun leftover = RunPiped({"/P01-15-1991"}, "1991-01-15 12:00:00");
  EXPECT_NE(0, leftover.status);
  EXPECT_NE(std::string::npos, leftover.err.find("Swapola.TMP")) << leftover.err;
  EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
  EXPECT_EQ("ads of a purge that did not finish", ReadBytes("Swapola.TMP"));
}

TEST_F(Sysop, BadCommandLinesGiveANoticeOrTheMenu) {
  PipedRun range = RunPiped({"/D", "99999"}, "1991-01-15 12:00:00");
  EXPECT_NE(0, range.status);
  EXPECT_NE(std::string::npos, range.err.find("days")) << range.err;
  PipedRun huge = RunPiped({"-d1e999"}, "1991-01-15 12:00:00");
  EXPECT_NE(0, huge.status);
  PipedRun noTerminal = RunPiped({}, "1991-01-15 12:00:00");
  EXPECT_NE(0, noTerminal.status);
  EXPECT_NE(std::string::npos, noTerminal.err.find("terminal")) << noTerminal.err;
  EXPECT_FALSE(FileThere("Swapola.Dat"));

  // The ends of the 16-bit range are numbers of days; one past them is not.
  WriteBytes("Swapola.Dat", Ads(1));
  struct Row {
    const char* days;
    bool runs;
  } rows[] = {{"32767", true}, {"-32768", true}, {"32767.5", false}, {"-32769", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.days);
    PipedRun run = RunPiped({"/D", r.days}, "1991-01-15 12:00:00");
    EXPECT_EQ(r.runs, run.status == 0) << run.err;
    EXPECT_EQ(r.runs, run.out.find("Done!") != std::string::npos);
  }

  // Anything else, of any length, is the interactive program.
  StartSysop(&p_, dir_.path, {std::string(100000, 'q'), "\x1b[2J", "/P"}, Quick);
  ASSERT_TRUE(WaitConsole(&p_, "Swapola v2.2 - SysOp Editor Program"));
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EndWithEscape();
}

TEST_F(Sysop, LargestItemFilePurgedUnattended) {
  const std::string ad = AdBytes("x", "01-16-1991");
  std::string items;
  items.reserve(ad.size() * 32767);
  for (int i = 0; i < 32767; ++i) items += ad;
  WriteBytes("Swapola.Dat", items);
  PipedRun run = RunPiped({"/P01-15-1991"}, "1991-01-15 12:00:00");
  EXPECT_EQ(0, run.status) << run.err;
  // Each per cent value once: a line that repeats its predecessor is not written.
  size_t lines = 0;
  for (char c : run.out) lines += c == '\n';
  // One heading, the values 0 to 100, and two line ends after "Done!". The 0 appears because 1 of
  // 32767 rounds down to it. All the ads are later than the cutoff, so the size must not change.
  EXPECT_EQ(1u + 101u + 2u, lines);
  EXPECT_EQ(items.size(), ReadBytes("Swapola.Dat").size());
  EXPECT_FALSE(FileThere("Swapola.Tmp"));
}

}  // namespace

namespace {

TEST_F(Sysop, DamagedItemFileCountsItsRoundedRecords) {
  // Two ads and 200 bytes of a third: 2.54 records count 3.
  const std::string items = Ads(3).substr(0, 2 * ItemRecordSize + 200);
  WriteBytes("Swapola.Dat", items);
  StartAtMenu();
  SendConsole(&p_, "b\r");
  ASSERT_TRUE(WaitConsole(&p_, "[Max = 3 ]"));
  // Record 3 is the incomplete one. Erasing it leaves the two whole records, while the scratch
  // file keeps the 200 stray bytes as well.
  SendConsole(&p_, "3\r");
  ASSERT_TRUE(WaitConsole(&p_, "(Y/N)? "));
  SendConsole(&p_, "Y\r");
  ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
  EXPECT_EQ(items.substr(0, 2 * ItemRecordSize), ReadBytes("Swapola.Dat"));
  EXPECT_EQ(items, ReadBytes("Swapola.$$$"));
  EndWithEscape();
}

TEST_F(Sysop, VanishedDirectoryEndsWithANotice) {
  StartAtMenu();
  // The directory goes while the program is at the menu, so Enter on the first entry, the listing,
  // can neither open nor create Swapola.Dat. TearDown calls TempDirRemove on the same dir_ again.
  TempDirRemove(&dir_);
  SendConsole(&p_, "\r");
  ASSERT_TRUE(WaitExit(&p_));
  EXPECT_NE(0, p_.exitStatus);
  EXPECT_NE(std::string::npos, p_.consoleBytes.find("Swapola.Dat")) << p_.consoleBytes;
}

}  // namespace

namespace {

// A missing or empty data file: the function's notice alone on the screen, the
// file left there with nothing in it, and the menu after Enter.
TEST_F(Sysop, EmptyFileNoticeOfEachFunction) {
  const struct {
    const char* key;
    const char* file;
    const char* notice;
    int col;
  } cases[] = {
      {"a", "Swapola.Dat", "There are no ads in the database!", 25},
      {"b", "Swapola.Dat", "There are no ads in the database!", 25},
      {"c", "Swapola.Msg", "There are no messages to read!", 25},
      {"d", "Swapola.Msg", "There are no messages to delete!", 25},
      {"e", "Swapola.Dat", "There aren't any ads in the database to purge!", 20},
  };
  StartAtMenu();
  for (const auto& c : cases) {
    // The missing file comes first. The function is expected to create it, so FileThere below has
    // a real effect to check in that round.
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.key) + (empty ? ", empty file" : ", no file"));
      if (empty) {
        WriteBytes(c.file, "");
      } else {
        unlink(c.file);
      }
      SendConsole(&p_, std::string(c.key) + "\r");
      ASSERT_TRUE(WaitConsole(&p_, "Press Enter to continue;"));
      Pump(&p_, 50);
      for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        // Builds the expected text of all 25 rows: `col` counts from 1, hence col - 1 blanks
        // before the notice, and every row is filled up to 80. Anything left over from the menu
        // would show as a difference.
        std::string text = row == 11   ? std::string(c.col - 1, ' ') + c.notice
                           : row == 20 ? "Press Enter to continue;"
                                       : "";
        text.resize(80, ' ');
        EXPECT_EQ(text, EmulatorRow(p_.console, row));
      }
      // The notice and the prompt in yellow on black.
      for (const auto& [row, col] : {std::pair{11, c.col}, std::pair{20, 1}}) {
        int fg = -2, bg = -2;
        EmulatorCellColor(p_.console, row, col, &fg, &bg);
        EXPECT_EQ(14, fg) << "row " << row;
        EXPECT_EQ(0, bg) << "row " << row;
      }
      EXPECT_TRUE(FileThere(c.file));
      EXPECT_EQ("", ReadBytes(c.file));
      SendConsole(&p_, "\r");
      ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
    }
  }
  EndWithEscape();
}

TEST_F(Sysop, InteractivePurgeOfZeroDaysChangesNothing) {
  const std::string items = AdBytes("old", "01-01-1990") + AdBytes("new", "01-01-2999");
  WriteBytes("Swapola.Dat", items);
  StartAtMenu();
  // Both replies must leave even the ad of 1990 in place, which a purge with today as the cutoff
  // would remove.
  for (const char* reply : {"0", ""}) {
    SCOPED_TRACE(reply);
    SendConsole(&p_, "e\r");
    ASSERT_TRUE(WaitConsole(&p_, "2) Purge by # days"));
    SendConsole(&p_, "2");
    ASSERT_TRUE(WaitConsole(&p_, "Enter the number of days to keep in database (Enter quits): "));
    SendConsole(&p_, std::string(reply) + "\r");
    ASSERT_TRUE(WaitConsole(&p_, "Make your selection"));
    EXPECT_EQ(items, ReadBytes("Swapola.Dat"));
    EXPECT_FALSE(FileThere("Swapola.Tmp"));
  }
  EndWithEscape();
}

}  // namespace
