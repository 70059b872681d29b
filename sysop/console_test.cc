#include "sysop/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console_screen.h"
#include "sysop/test_fixture.h"

namespace {

using SysopConsoleTest = SysopTerminalTest;

TEST_F(SysopConsoleTest, StoredControlCodesShowAsTheirGlyphs) {
  // A field may hold any byte: none of them moves the cursor or rings.
  WriteAt(3, 1, std::string("a\rb\nc\x07") + "d\x08" + "e");
  EXPECT_EQ(std::string("a\rb\nc\x07") + "d\x08" + "e", Row(3));
  EXPECT_EQ(2, ConsoleScreen.cursorRow);
  EXPECT_EQ(9, ConsoleScreen.cursorCol);
  // In the last column the glyph goes under the cursor, and the next byte
  // to the next row.
  WriteAt(5, 80, "\r!");
  EXPECT_EQ('\r', ScreenRowText(ConsoleScreen, 5)[79]);
  EXPECT_EQ("!", Row(6));
}

TEST_F(SysopConsoleTest, NumbersAreReadAsTypedNumbersAndAskedAgainOtherwise) {
  struct Row {
    std::string typed;
    int number;
  } rows[] = {
      {"\r", 0},
      {"12\r", 12},
      {"  7\r", 7},
      {"-3\r", -3},
      {"12abc\r", 12},  // reading stops where the number does
      {"2.5\r", 2},     // halves to even
      {"3.5\r", 4},
      {".5e1\r", 5},
      {"ab\b\b4\r", 4},  // Backspace corrects
      // Asked again: a reply that starts with no number, or one too large.
      {"abc\r9\r", 9},
      {"-\r8\r", 8},
      {"40000\r1\r", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    ClearScreen();
    WriteAt(10, 20, "Record No.: ");
    Type(r.typed);
    EXPECT_EQ(r.number, ReadNumber());
  }
}

TEST_F(SysopConsoleTest, AReplyKeepsToItsRow) {
  WriteAt(4, 75, ">");
  Type("abcdefgh\r");
  EXPECT_EQ("abcd", ReadReply());
  EXPECT_EQ(">abcd", Row(4).substr(74));
  // A prompt that filled its row has the reply on the next one.
  WriteAt(8, 1, std::string(80, '-'));
  Type("yes\r");
  EXPECT_EQ("yes", ReadReply());
  EXPECT_EQ("yes", Row(9));
}

}  // namespace
