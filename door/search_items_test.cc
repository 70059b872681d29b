#include <string>
#include <vector>

#include "door/test_fixture.h"
#include "platform/console_screen.h"

namespace {

class SearchTest : public DoorTest {};

// Record numbers shown in match boxes, in order.
std::vector<int> Shown(const std::string& out) {
  std::vector<int> numbers;
  const std::string label = std::string("  Record No.  :") + HiCyan;
  for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
    numbers.push_back(std::atoi(out.c_str() + at + label.size()));
  }
  return numbers;
}

TEST_F(SearchTest, MatchingRules) {
  std::string split(66, ' ');
  WriteItems({
      Item("John Smith", "06-14-1990", "Fender guitar", {"", "for sale", "amplifier"}),
      Item("Al Smithers", "06-14-1990", std::string(58, 'X'), {"", "red", "wagon"}),
      Item("Bob Jones", "6-14-1990", "Drum kit", {"", std::string(62, ' ') + "big", "red"}),
  });
  struct Row {
    std::string keys;  // letter and search text
    std::vector<int> found;
  } rows[] = {
      {"Nsmith", {1, 2}},                           // anywhere, letter case ignored
      {"NJONES", {3}},    {"E06-14-1990", {1, 2}},  // the date only as stored
      {"E06-14-90", {}},  {"E6-14-1990", {3}},
      {"I ", {1, 3}},                           // filler blanks are part of the name
      {"IGUITAR", {1}},   {"Damplifier", {1}},  // a word on line 3
      {"Dbig red", {}},                         // not across lines 2 and 3
      {"Dred", {2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    FakeFossilReset();
    ResetOutput();
    std::string keys = row.keys + "\r" + std::string(row.found.size(), 'y');
    if (row.found.empty()) keys += "\r";
    Keys(keys + "Q");
    SearchItems();
    EXPECT_EQ(row.found, Shown(FakeFossil.CallerReceived));
    EXPECT_EQ(row.found.empty(),
              FakeFossil.CallerReceived.find("Sorry, could not locate ") != std::string::npos);
    EXPECT_TRUE(FakeFossil.CallerKeys.empty());
  }
}

TEST_F(SearchTest, NoKeepsSearchingStopsAndTheNextSearchStartsAgain) {
  std::vector<ItemRecord> items;
  for (int i = 0; i < 4; ++i) items.push_back(Item("Smith", "01-01-1990", "Item"));
  WriteItems(items);
  // Y, Enter, then N after the third; the next search by Enter shows all four
  // (x and Escape ignored at the question); a search that finds nothing after
  // one that did gives the notice.
  Keys("Nsmith\ry\rnx\rsmith\rx\x1byyyyInone\r\rQ");
  SearchItems();
  std::vector<int> expected = {1, 2, 3, 1, 2, 3, 4};
  EXPECT_EQ(expected, Shown(FakeFossil.CallerReceived));
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("Sorry, could not locate none!"));
  EXPECT_FALSE(Door.ItemFile.fd >= 0);
}

TEST_F(SearchTest, NotFoundCentring) {
  struct Row {
    std::string keys;
    std::string text;
    int blanks;
  } rows[] = {
      {"N", "abc", 25},                                         // 40 - 30 / 2
      {"N", "ab", 26},                                          // 25.5 rounds to the even 26
      {"E", "06-14-1990", 22},                                  // 40 - 36 / 2
      {"E", "1", 26},                                           // 26.5 rounds to 26
      {"I", "xyz", 26},                                         // 40 - 29 / 2 = 25.5
      {"D", "abcd", 25},       {"D", std::string(66, 'q'), 0},  // would be negative
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys + row.text);
    FakeFossilReset();
    ResetOutput();
    Keys(row.keys + row.text + "\r\rQ");
    SearchItems();
    std::string line = "\r\n" + std::string(row.blanks, ' ') + HiMagenta +
                       "Sorry, could not locate " + row.text + "!\r\n";
    EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(line));
  }
}

TEST_F(SearchTest, FieldMenuSelectionWrapsAndSurvives) {
  auto highlight = [](int entry, const std::string& text) {
    return "\x1b[" + std::to_string(entry + 5) + ";28H" + HiCyan + OnBlue + text;
  };
  // 8 on the first entry wraps to Quit; Enter there leaves.
  Keys("8\r");
  SearchItems();
  EXPECT_EQ(5, SearchMenu.SearchSelection);
  EXPECT_EQ(10, SearchMenu.SearchRow);
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find(highlight(5, "  [ Q ] - Quit to Main Menu  ")));

  // The next visit opens on Quit; 2 wraps to the first entry; Escape leaves
  // with the selection as it was.
  FakeFossilReset();
  ResetOutput();
  Keys("2\x1b");
  SearchItems();
  EXPECT_EQ(1, SearchMenu.SearchSelection);
  std::string out = FakeFossil.CallerReceived;
  EXPECT_LT(out.find(highlight(5, "  [ Q ] - Quit to Main Menu  ")),
            out.find(highlight(1, "  [ N ] - Name of Entrant    ")));

  // A letter selects without drawing; an empty search text goes back to the menu.
  FakeFossilReset();
  ResetOutput();
  Keys("d\rq");
  SearchItems();
  EXPECT_EQ(5, SearchMenu.SearchSelection);
  EXPECT_NE(std::string::npos,
            FakeFossil.CallerReceived.find(highlight(4, "  [ D ] - Description        ")));
  EXPECT_FALSE(std::filesystem::exists(ItemFileName));
}

TEST_F(SearchTest, MissingAndDamagedFilesFindNothingOrWork) {
  // Missing: created empty, nothing found.
  Keys("Nx\r\rQ");
  SearchItems();
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find("Sorry, could not locate x!"));
  EXPECT_TRUE(std::filesystem::exists(ItemFileName));

  // Any byte values, NUL included, and a trailing fragment that counts.
  ItemRecord r = Item("", "", "");
  for (size_t i = 0; i < sizeof r; ++i) reinterpret_cast<unsigned char*>(&r)[i] = i % 256;
  WriteItems({r});
  std::filesystem::resize_file(ItemFileName, ItemRecordSize + 200);
  FakeFossilReset();
  ResetOutput();
  Keys("Iabc\ryQ");
  SearchItems();
  EXPECT_EQ(std::vector<int>({1}), Shown(FakeFossil.CallerReceived));
}

}  // namespace

namespace {

// The field menu's whole text window, and the colours of its parts.
TEST_F(SearchTest, FieldMenuScreen) {
  Keys("\x1b");
  EXPECT_EQ(5, SearchFieldMenu());
  const std::string margin(26, ' ');
  const char* const entries[] = {
      "  [ N ] - Name of Entrant    ", "  [ E ] - Entry Date         ",
      "  [ I ] - Item Name          ", "  [ D ] - Description        ",
      "  [ Q ] - Quit to Main Menu  ",
  };
  std::vector<std::string> screen = {
      "", "", std::string(18, ' ') + "Please enter the field you wish to search by:", "",
      margin + "\xC9" + std::string(29, '\xCD') + "\xBB"};
  for (const char* entry : entries) screen.push_back(margin + "\xBA" + entry + "\xBA");
  screen.push_back(margin + "\xC8" + std::string(29, '\xCD') + "\xBC");
  screen.push_back("");
  screen.push_back("");
  screen.push_back(std::string(12, ' ') +
                   "Use your arrow keys, or press the number of your choice");
  screen.push_back(std::string(16, ' ') + "Make sure NumLock is ON to use your arrow keys!");
  screen.resize(23);
  for (int row = 1; row <= 23; ++row) {
    SCOPED_TRACE(row);
    std::string text = screen[static_cast<size_t>(row - 1)];
    text.resize(ScreenCols, ' ');
    EXPECT_EQ(text, ScreenRowText(ConsoleScreen, row));
  }
  const struct {
    int row, col;
    unsigned char attr;
  } cells[] = {
      {3, 19, 0x0B},                                  // the heading in bright cyan
      {5, 27, 0x09},  {8, 27, 0x09},  {8, 57, 0x09},  // the frame in bright blue
      {11, 57, 0x09}, {6, 28, 0x1B},  {6, 56, 0x1B},  // the chosen entry bright cyan on blue
      {7, 28, 0x70},  {10, 56, 0x70},                 // the others black on white
      {14, 13, 0x0E}, {15, 17, 0x0E},                 // the two hints in yellow
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(c.attr, ConsoleScreen.cells[c.row - 1][c.col - 1].attr);
  }
  // The frame's bytes: each row sets its colours afresh, the bar ends in Normal.
  const std::string blue = HiBlue;
  std::string frame = blue + margin + "\xC9" + std::string(29, '\xCD') + "\xBB\r\n";
  for (int i = 0; i < 5; ++i) {
    frame += blue + margin + "\xBA" + OnWhite + std::string(29, ' ') + Normal + blue + "\xBA\r\n";
  }
  frame +=
      blue + margin + "\xC8" + std::string(29, '\xCD') + "\xBC\r\n\r\n" + HiYellow + "\x1b[14;1H";
  EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(frame));
}

}  // namespace
