/*
 * Checks the menu screen in two ways: as the exact bytes sent to the caller and as the characters
 * and colours on the console screen. ReadMenuChoice takes its keys from a queue filled beforehand,
 * and every queue must end in a choice, because the function returns on nothing else. Tests that
 * start from another item set both fields of Menu, as the drawing code uses each of them.
 */
#include "door/main_menu.h"

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

class MainMenuTest : public DoorTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so it cannot replace the name set here.
    DoorTest::SetUp();
    Visit.BbsNameText = "Nimbulon BBS";
  }
};

// The sequences are spelled out rather than built from the colour constants, so a changed constant
// fails the tests.
std::string Lit(int i) { return std::string("\x1b[0;1;37m\x1b[44m") + MenuText(i); }
std::string Plain(int i) { return std::string("\x1b[0;30m\x1b[47m") + MenuText(i); }

// The indent is 40 less half the length, rounded half to even. 81 characters give -0.5, which
// rounds to 0; 100 give -10, which is raised to 0.
TEST_F(MainMenuTest, WelcomeLineIsCentredHalvesToEven) {
  const struct {
    std::string first, bbs;
    int blanks;
  } rows[] = {
      {"J", "Nimbulon!", 20},                           // 40 characters: 20
      {"JO", "Nimbulon!", 20},                          // 41: 19.5 rounds to 20
      {"JOHN", "Nimbulon!", 18},                        // 43: 18.5 rounds to 18
      {"JOHN", std::string(47, 'b'), 0},                // 81 characters
      {std::string(30, 'F'), std::string(40, 'b'), 0},  // too long: none
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first + "/" + row.bbs);
    Visit.CallerFirstText = row.first;
    Visit.BbsNameText = row.bbs;
    FakeFossil.CallerReceived.clear();
    DrawMainMenu();
    std::string line = "Welcome, " + CallerFirstName() + ", to " + row.bbs + "'s Trading Post.";
    std::string expected =
        std::string("\x1b[0;1;33m") + std::string(static_cast<size_t>(row.blanks), ' ') + line;
    // The leading line ends pin the welcome below two blank lines, and the colour code in front of
    // the blanks makes their count exact.
    EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("\r\n\r\n" + expected + "\r\n"));
  }
}

TEST_F(MainMenuTest, DrawsTheBoxAndTheBarOnTheLastItemChosen) {
  // Row 8 is item 3's row; with another row the bar's text would land on a different item.
  Menu.MenuSelection = 3;
  Menu.MenuRow = 8;
  DrawMainMenu();
  EXPECT_EQ(std::string(25, ' ') + "\xC9" + std::string(30, '\xCD') + "\xBB",
            ScreenRowText(ConsoleScreen, 5).substr(0, 57));
  EXPECT_EQ(std::string(25, ' ') + "\xC8" + std::string(30, '\xCD') + "\xBC",
            ScreenRowText(ConsoleScreen, 13).substr(0, 57));
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    std::string row = ScreenRowText(ConsoleScreen, i + 5);
    // The slice is 32 columns wide: the left edge, the 30 characters of the text and the right
    // edge.
    EXPECT_EQ("\xBA" + MenuText(i) + "\xBA", row.substr(25, 32));
    // Black on white, the chosen item bright white on blue.
    EXPECT_EQ(i == 3 ? 0x1F : 0x70, ConsoleScreen.cells[i + 4][26].attr);
  }
  EXPECT_EQ(std::string(12, ' ') + "Use your arrow keys, or press the letter of your choice.",
            ScreenRowText(ConsoleScreen, 15).substr(0, 68));
  // The text has 47 characters, so 40 - 23.5 = 16.5 rounds to the even 16.
  EXPECT_EQ(std::string(16, ' ') + "Make sure NumLock is ON to use your arrow keys!",
            ScreenRowText(ConsoleScreen, 16).substr(0, 63));
}

// An arrow sequence arrives as separate keys. Escape and "[" match nothing, and of the final
// letters only B belongs to an item. In the last row three moves up go from 1 to 7, 6 and 5, and
// then the letter selects 4.
TEST_F(MainMenuTest, KeysMoveTheBarAndChooseAnItem) {
  const struct {
    const char* name;
    int startItem;
    std::string keys;
    int chosen;
  } rows[] = {
      {"8 from the first item wraps to Quit", 1, "8\r", 7},
      {"2 from Quit wraps to the first item", 7, "2\r", 1},
      {"2 twice", 1, "22\r", 3},
      {"a letter chooses at once", 1, "b", 3},
      {"lower and upper case", 4, "Q", 7},
      {"the down-arrow sequence ends in B", 1, "\x1b[B", 3},
      {"the other arrows do nothing", 2, "\x1b[A\x1b[C\x1b[D\r", 2},
      {"unused keys do nothing", 1, std::string("xZ9\x7f\x01 ", 6) + "\r", 1},
      {"letters after moves", 1, "888e", 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Menu.MenuSelection = row.startItem;
    Menu.MenuRow = row.startItem + 5;
    FakeFossil.CallerKeys.assign(row.keys.begin(), row.keys.end());
    EXPECT_EQ(row.chosen, ReadMenuChoice());
    EXPECT_EQ(row.chosen, Menu.MenuSelection);
    EXPECT_EQ(row.chosen + 5, Menu.MenuRow);
    // Nothing may stay queued, or the command that follows would take it as its own input.
    EXPECT_TRUE(FakeFossil.CallerKeys.empty());
  }
}

// Starts on item 1: "8" wraps to item 7 on row 12 and "2" wraps back to row 6. Yellow is sent
// before every key is read, hence four times for four keys.
TEST_F(MainMenuTest, MovingRedrawsTheOldItemPlainAndTheNewOneLit) {
  FakeFossil.CallerKeys = {'8', '2', 'x', '\r'};
  FakeFossil.CallerReceived.clear();
  EXPECT_EQ(1, ReadMenuChoice());
  const std::string yellow = "\x1b[0;1;33m";
  EXPECT_EQ(yellow + "\x1b[6;27H" + Plain(1) + "\x1b[12;27H" + Lit(7) +      // 8
                yellow + "\x1b[12;27H" + Plain(7) + "\x1b[6;27H" + Lit(1) +  // 2
                yellow + yellow,  // x is ignored, nothing redrawn; Enter
            FakeFossil.CallerReceived);
}

TEST_F(MainMenuTest, WithoutAnsiTheBarMovesWithoutColourChanges) {
  // Without graphics the colour codes are dropped, but cursor moves and texts still go out, so the
  // item is rewritten in place.
  Visit.GraphicsFlag = "0";
  FakeFossil.CallerKeys = {'2', '\r'};
  FakeFossil.CallerReceived.clear();
  EXPECT_EQ(2, ReadMenuChoice());
  EXPECT_EQ("\x1b[6;27H" + MenuText(1) + "\x1b[7;27H" + MenuText(2), FakeFossil.CallerReceived);
}

}  // namespace
