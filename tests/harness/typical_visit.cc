/*
 * Supplies the data files of a fixed visit and the keys that walk through it. The two must agree:
 * the steps wait for a limit of 45, for items 1, 2, 21 and 41, and for a message in the mailbox.
 * Each step's keys are meant for the screen the step before it left, so the order matters.
 */
#include "tests/harness/typical_visit.h"

#include "tests/harness/harness.h"

void WriteTypicalVisitData(const std::string& dir) {
  std::string items;
  for (int i = 1; i <= 45; ++i) {
    std::string n = std::to_string(i);
    // The remainders by 7, 5, 4 and 3 vary the ads by different cycles. Ad 15 gets 8 dots (15 % 7
    // = 1), the CP437 line, a 255 in both text and title, and the mountain bike.
    std::vector<std::string> lines = {"Ad " + n + std::string(static_cast<size_t>(i % 7) * 8, '.'),
                                      i % 3 == 0 ? "caf\x82 \xcd\xcd\xcd " + n : "",
                                      i % 5 == 0 ? "\xff" + n + " asked" : "call me"};
    items += ItemBytes(i % 2 ? "Jane Doe" : "Tom Reed", "01-1" + std::to_string(i % 10) + "-1991",
                       "Item " + n + (i % 5 ? "" : " \xff") + (i % 4 ? " mountain bike, red" : ""),
                       lines);
  }
  WriteBytes(dir + "/Swapola.Dat", items);
  WriteBytes(dir + "/Swapola.Msg", MessageBytes("01-14-1991", "Jane Doe", "John Smith", "Your lamp",
                                                {"Is it still for sale?", "Jane"}));
}

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<VisitStep>& TypicalVisit() {
  static const std::vector<VisitStep> steps = {
      {"introduction", "", PressEnter},
      {"mailbox", "\r", "Do you wish to delete this message (Y/n)? "},
      {"main menu", "n\r", MenuFooter},
      {"a bar move", "2", ""},
      {"posting form", "p", "Name of Item [58]: "},
      {"main menu, after posting", "\r", MenuFooter},
      {"browse: where to start", "b", "Enter the number to start at (Max = 45): "},
      {"browse record 1", "1\r", "[B]ack,  [N]ext,  [Q]uit: "},
      {"browse N", "n", "Item 2 mountain bike"},
      {"browse B", "b", "Item 1 mountain bike"},
      {"main menu, after browsing", "q", MenuFooter},
      {"fast browse, page 1", "f", "Press any key for the next page..."},
      {"fast browse, page 2", " ", "Item 21"},
      {"fast browse, page 3", " ", "Item 41"},
      {"main menu, after fast browse", "\r", MenuFooter},
      {"search menu", "s", "Please enter the field you wish to search by:"},
      {"main menu, after the search menu", "q", MenuFooter},
      {"message editor", "l", "  To: "},
      {"message editor, addressee", "Jo\r", "Subj: "},
      {"message editor, subject", "Hi\r", "   1: "},
      {"message editor, one line", "a line\r", "   2: "},
      {"message editor, its menu", "\r", "[S]ave : "},
      {"main menu, after the editor", "a", MenuFooter},
      {"closing screen", "q", ""},
  };
  return steps;
}
