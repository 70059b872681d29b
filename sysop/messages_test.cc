/*
 * Draws a message box on the fixture's pseudo-terminal and reads the screen back, checking that
 * the borders stay aligned for short and long record numbers, a full text line and control
 * characters in a field.
 */
#include "sysop/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "common/box_chars.h"
#include "common/record_box.h"
#include "sysop/test_fixture.h"

namespace {

using SysopMessages = SysopTerminalTest;

TEST_F(SysopMessages, TheBoxKeepsItsWidthWhateverTheNumberAndTheLines) {
  MessageRecord m;
  BlankMessage(&m);
  SetField(m.MsgFrom, "JOHN SMITH");
  SetField(m.MsgSubject, "The bike\x1b[2J");
  SetField(m.MsgLine[9], std::string(MessageLineWidth, 'x'));
  const size_t width = MessageBoxInside + 2;
  for (int n : {1, 10, 32767}) {
    SCOPED_TRACE(n);
    ClearScreen();
    // Typed beforehand, because WriteMessageBox ends in a prompt that waits for a key.
    Type("\r");
    WriteMessageBox(m, n);
    ExpectBoxSides(2, 16, width);
    // The 12 counts the 8 characters of "The bike" and the 4 of the escape sequence, which must
    // appear as text.
    EXPECT_EQ(std::string(1, BoxVertical) + MsgSubjectLabel + "The bike\x1b[2J",
              Row(5).substr(0, 1 + sizeof MsgSubjectLabel - 1 + 12));
    EXPECT_EQ(std::string(1, BoxVertical) + "  Rec#: " + NumberBetween(n),
              Row(6).substr(0, 9 + NumberBetween(n).size()));
    EXPECT_EQ(std::string(1, BoxVertical) + " 10: " + std::string(MessageLineWidth, 'x'),
              Row(16).substr(0, 6 + MessageLineWidth));
    EXPECT_EQ(width, Row(17).size());
    EXPECT_EQ("Press Enter to continue;", Row(18));
  }
}

}  // namespace
