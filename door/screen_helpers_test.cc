/*
 * Drives the helpers through the fixture's fake driver and compares the exact bytes the caller
 * receives, colour and cursor sequences included. Keys are queued in `CallerKeys` beforehand.
 * Where one test makes several calls, `CallerReceived` is emptied between them so that each
 * comparison sees one call's output. The name comparison sends nothing, so it is checked by its
 * result alone.
 */
#include "door/screen_helpers.h"

#include "door/test_fixture.h"

namespace {

class ScreenHelpers : public DoorTest {};

// Odd lengths land on a half: 31 gives 40 - 15.5 = 24.5, so 24, and 47 gives 16.5, so 16. 81 gives
// -0.5 and 82 gives -1; both end with no blanks.
TEST_F(ScreenHelpers, CenterLinePutsHalfEvenBlanksBeforeTheText) {
  const struct {
    int length;
    int blanks;
  } rows[] = {{0, 40}, {31, 24}, {47, 16}, {56, 12}, {71, 4}, {80, 0}, {81, 0}, {82, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    FakeFossil.CallerReceived.clear();
    std::string text(static_cast<size_t>(row.length), 'x');
    CenterLine(text);
    EXPECT_EQ(std::string(static_cast<size_t>(row.blanks), ' ') + text + "\r\n",
              FakeFossil.CallerReceived);
  }
}

TEST_F(ScreenHelpers, CenterLineCountsALineEndInsideTheText) {
  // 69 characters and the two of the line end make 71: 40 - 35.5 = 4.5, so 4 blanks.
  CenterLine(std::string(69, 'x') + "\r\n");
  EXPECT_EQ("    " + std::string(69, 'x') + "\r\n\r\n", FakeFossil.CallerReceived);
}

TEST_F(ScreenHelpers, GotoXYAndClearToEolSendTheirSequences) {
  GotoXY(6, 27);
  EXPECT_EQ("\x1b[6;27H", FakeFossil.CallerReceived);
  FakeFossil.CallerReceived.clear();
  GotoXY(18, 1);
  EXPECT_EQ("\x1b[18;1H", FakeFossil.CallerReceived);
  FakeFossil.CallerReceived.clear();
  ClearToEol();
  EXPECT_EQ("\x1b[0K", FakeFossil.CallerReceived);
}

TEST_F(ScreenHelpers, PressEnterToContinueReturnsOnCarriageReturnOnly) {
  // The line feed, the blank and both letters must be skipped. Z stands behind the carriage return
  // to show that nothing is read past it.
  FakeFossil.CallerKeys = {'\n', ' ', 'Y', 'y', '\r', 'Z'};
  PressEnterToContinue();
  EXPECT_EQ(std::string("\x1b[0;1;36mPress \x1b[0;1;34m[\x1b[0;1;37mENTER\x1b[0;1;34m]") +
                "\x1b[0;1;36m to continue.",
            FakeFossil.CallerReceived);  // nothing echoed
  ASSERT_EQ(1u, FakeFossil.CallerKeys.size());
  EXPECT_EQ('Z', FakeFossil.CallerKeys.front());
}

}  // namespace

TEST_F(ScreenHelpers, SameNameIgnoresOuterBlanksLetterCaseAndWhatTheFieldCuts) {
  const std::string longName = "Bartholomew-Maximilian Featherstonehaugh";  // 40
  const struct {
    std::string stored;
    std::string name;
    bool same;
  } rows[] = {
      {"Zaphod", "Zaphod", true},
      {"Zaphod ", "Zaphod", true},
      {" Zaphod", "Zaphod", true},
      {"ZAPHOD", " zaphod ", true},
      {"John  Smith", "John Smith", false},
      {"Zaphod.", "Zaphod", false},
      {"", "", false},
      {"   ", "", false},
      {"   ", "   ", false},
      {"   ", "Zaphod", false},
      // A name longer than the field, stored cut to its 35 characters.
      {longName.substr(0, 35), longName, true},
      {longName, longName.substr(0, 35), true},
      {longName.substr(0, 34), longName, false},
      // Cut at a blank: the blank at the end goes as any other.
      {"Bartholomew Maximilian Featherston ", "Bartholomew Maximilian Featherston Smith", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("[" + r.stored + "] [" + r.name + "]");
    EXPECT_EQ(r.same, SameName(r.stored, r.name));
  }
}
