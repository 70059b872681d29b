/*
 * Lets the caller pick a field, type a text and step through the items that match it. The menu's
 * chosen entry doubles as the search kind, which decides the prompt, the longest text and the
 * comparison. Records are read one after another from the item file into the shared
 * `Door.ItemBuffer`, and each match is shown before the next record is read. After a search the
 * menu comes back, until the caller quits or a file failure ends the command. The selection lives
 * in `SearchMenu`, so it outlasts a single search.
 */
#include "door/search_items.h"

#include <algorithm>
#include <string>

#include "common/records.h"
#include "door/browse_items.h"
#include "door/door_state.h"
#include "door/screen_helpers.h"
#include "doorio/doorio.h"
#include "platform/ascii.h"

SearchMenuState SearchMenu;

namespace {

// The values equal the menu's entry numbers 1 to 4, because `SearchItems` passes the menu's result
// straight on as the kind. Entry 5 leaves and has no kind.
enum SearchKind { Entrant = 1, EntryDate = 2, ItemName = 3, Description = 4 };

// Each entry is 29 characters, the width of the white bar.
const char* const Entries[5] = {
    "  [ N ] - Name of Entrant    ", "  [ E ] - Entry Date         ",
    "  [ I ] - Item Name          ", "  [ D ] - Description        ",
    "  [ Q ] - Quit to Main Menu  ",
};

// Keeps selection and row in step: entry 1 is row 6, entry 5 is row 10. It draws nothing; a caller
// that wants the bar moved calls `DrawEntry` before and after.
void Select(int entry) {
  SearchMenu.SearchSelection = entry;
  SearchMenu.SearchRow = entry + 5;
}

void PrintEntry(int entry) { DoorPrint(Entries[entry - 1]); }

// Column 28 is the first cell inside the frame: 26 blanks of margin, then the border in column 27.
// The text fills all 29 cells, so drawing an entry again replaces the old colours completely.
void DrawEntry(int entry, bool highlighted) {
  GotoXY(entry + 5, 28);
  DoorAnsi(highlighted ? HiCyan : Black);
  DoorAnsi(highlighted ? OnBlue : OnWhite);
  PrintEntry(entry);
}

void DrawFieldMenu() {
  DoorCls();
  DoorBlankLines(2);
  DoorAnsi(HiCyan);
  CenterLine("Please enter the field you wish to search by:");
  DoorBlankLines(1);
  const std::string margin(26, ' ');
  PrintLine(HiBlue + margin + BoxTopLeft + std::string(29, BoxHorizontal) + BoxTopRight);
  // These rows lay down the borders and an empty white bar; the entry texts are put over them
  // further down by cursor position.
  for (int i = 0; i < 5; ++i) {
    PrintLine(HiBlue + margin + BoxVertical + OnWhite + std::string(29, ' ') + Normal + HiBlue +
              BoxVertical);
  }
  PrintLine(HiBlue + margin + BoxBottomLeft + std::string(29, BoxHorizontal) + BoxBottomRight);
  DoorBlankLines(1);
  DoorAnsi(HiYellow);
  GotoXY(14, 1);
  CenterLine("Use your arrow keys, or press the number of your choice");
  GotoXY(15, 1);
  CenterLine("Make sure NumLock is ON to use your arrow keys!");
  DoorAnsi(Black);
  DoorAnsi(OnWhite);
  // `PrintEntry` sets no colours, so the black on white chosen just above holds for all five
  // entries. The chosen one is then drawn again over its plain form.
  for (int entry = 1; entry <= 5; ++entry) {
    GotoXY(entry + 5, 28);
    PrintEntry(entry);
  }
  // A selection damaged from outside is shown as the first entry.
  if (SearchMenu.SearchSelection < 1 || SearchMenu.SearchSelection > 5) Select(1);
  DrawEntry(SearchMenu.SearchSelection, true);
}

// Filler blanks are part of the field, so a blank finds every short one.
// `upper` is the search text already in upper case.
bool Contains(const char* field, size_t width, const std::string& upper) {
  // Only the field's side is converted, so a search text not yet in upper case would miss its
  // letters.
  auto same = [](char a, char b) { return AsciiUpper(a) == b; };
  // The search covers the full width and does not stop at a NUL, since a stored field may hold any
  // byte.
  return std::search(field, field + width, upper.begin(), upper.end(), same) != field + width ||
         upper.empty();
}

// `upper` is the search text in upper case, for the kinds that ignore it.
bool Matches(int kind, const ItemRecord& r, const std::string& text, const std::string& upper) {
  switch (kind) {
    case Entrant:
      return Contains(r.EnteredBy, sizeof r.EnteredBy, upper);
    case EntryDate:
      // The date must match as a whole: 6-14-1990 does not find 06-14-1990.
      return FieldTrimmed(r.DateEntered) == text;
    case ItemName:
      return Contains(r.ItemName, sizeof r.ItemName, upper);
    default:
      // Each line is searched by itself, so a text that runs from the end of one line into the
      // next is not found.
      for (const auto& line : r.Description) {
        if (Contains(line, sizeof line, upper)) return true;
      }
      return false;
  }
}

void Prompt(int kind) {
  DoorCls();
  switch (kind) {
    case Entrant:
      DoorBlankLines(2);
      PrintLine(HiYellow +
                std::string("Enter the string to search for in the Name of Entrant listings."));
      DoorAnsi(HiCyan);
      DoorPrint(": ");
      return;
    case EntryDate:
      PrintLine(HiYellow + std::string("Enter the date to search for in the format 'MM-DD-YYYY' "
                                       "(i.e. 06-14-1990)."));
      break;
    case ItemName:
      PrintLine(HiYellow + std::string("Enter the string to search for in the Item Names."));
      break;
    default:
      PrintLine(HiYellow + std::string("Enter the string to search for in the Descriptions."));
      break;
  }
  DoorPrint(HiCyan + std::string(": "));
}

// The limit is the width of the field searched, since a longer text could not match. For
// descriptions that is the width of one line.
int LongestText(int kind) {
  switch (kind) {
    case Entrant:
      return NameWidth;
    case EntryDate:
      return DateWidth;
    case ItemName:
      return ItemNameWidth;
    default:
      return DescriptionWidth;
  }
}

void NotFound(int kind, const std::string& text) {
  DoorCls();
  DoorBlankLines(8);
  // The entrant search centres on one more character than the others.
  int k = kind == Entrant ? 27 : 26;
  // The blanks are worked out from a plain count, which leaves the colour sequence out. For "abc"
  // the entrant search gives 40 - 30 / 2 = 25, the others 40 - 29 / 2 = 25.5, so 26. A text of 66
  // characters would give -6, which becomes 0.
  int blanks = CenteringBlanks(k + static_cast<double>(text.size()));
  PrintLine(std::string(static_cast<size_t>(blanks), ' ') + HiMagenta + "Sorry, could not locate " +
            text + "!");
  DoorBlankLines(10);
  PressEnterToContinue();
}

// One match in the box; false when the caller wants no more.
bool ShowMatch(const ItemRecord& r, int recordNo) {
  DoorCls();
  DrawRecordBox(r, recordNo, true);
  DoorBlankLines(2);
  DoorAnsi(HiYellow);
  DoorPrint("Do you wish to keep searching (Y/n)? ");
  // Other keys, Escape among them, are ignored and the question stands.
  for (;;) {
    int k = AsciiUpper(DoorGetKey());
    // Enter takes the capitalised answer.
    if (k == DoorKeyEnter || k == 'Y') return true;
    if (k == 'N') return false;
  }
}

// One search of `kind`; false when a file failure ends the command.
bool RunSearch(int kind) {
  Prompt(kind);
  std::string text;
  InputLine(&text, LongestText(kind));
  // An empty text goes back to the menu before the item file is opened, and so before a missing
  // one would be created.
  if (text.empty()) return true;
  bool found = false;
  std::string err;
  if (!DataFileOpenRead(&Door.ItemFile, ItemFileName, ItemRecordSize, &err)) {
    FileFailureNotice(err);
    return false;
  }
  const std::string upper = AsciiUpperText(text);
  int count = DataFileCount(Door.ItemFile);
  // Record numbers count from 1, and `r` is also the number shown in the box. The file stays open
  // while the caller looks at a match.
  for (int r = 1; r <= count; ++r) {
    // The file is closed before the notice, so that no way out of this function leaves it open.
    if (!DataFileRead(Door.ItemFile, r, &Door.ItemBuffer, &err)) {
      DataFileClose(&Door.ItemFile);
      FileFailureNotice(err);
      return false;
    }
    if (!Matches(kind, Door.ItemBuffer, text, upper)) continue;
    // Set before the question is asked: a caller who stops at the first match must not get the
    // "could not locate" notice.
    found = true;
    if (!ShowMatch(Door.ItemBuffer, r)) break;
  }
  DataFileClose(&Door.ItemFile);
  if (!found) NotFound(kind, text);
  return true;
}

}  // namespace

void ResetSearch() { SearchMenu = SearchMenuState{}; }

int SearchFieldMenu() {
  DrawFieldMenu();
  for (;;) {
    DoorAnsi(HiYellow);
    int k = AsciiUpper(DoorGetKey());
    switch (k) {
      case DoorKeyEscape:  // Escape leaves with the selection as it was.
        return 5;
      case DoorKeyUp:
      case DoorKeyDown:
        // The old entry has to be redrawn plain while `SearchSelection` still names it; after
        // `Select` its number is lost and two bars would stay on the screen.
        DrawEntry(SearchMenu.SearchSelection, false);
        // The bar wraps round at both ends.
        Select(k == DoorKeyUp
                   ? (SearchMenu.SearchSelection == 1 ? 5 : SearchMenu.SearchSelection - 1)
                   : (SearchMenu.SearchSelection == 5 ? 1 : SearchMenu.SearchSelection + 1));
        DrawEntry(SearchMenu.SearchSelection, true);
        break;
      case DoorKeyEnter:
        return SearchMenu.SearchSelection;
      // The letters choose and return at once without moving the bar. The new selection shows when
      // the menu is next drawn.
      case 'N':
        Select(1);
        return 1;
      case 'E':
        Select(2);
        return 2;
      case 'I':
        Select(3);
        return 3;
      case 'D':
        Select(4);
        return 4;
      case 'Q':
        Select(5);
        return 5;
      default:
        break;
    }
  }
}

void SearchItems() {
  for (;;) {
    int kind = SearchFieldMenu();
    if (kind == 5) return;
    if (!RunSearch(kind)) return;
  }
}
