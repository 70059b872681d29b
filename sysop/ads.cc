#include "sysop/ads.h"

#include <string>

#include "sysop/console.h"

namespace {

constexpr const char* NoAdsNotice = "There are no ads in the database!";

const std::string Across(74, BoxHorizontal);

}  // namespace

void WriteAdBox(const ItemRecord& ad, int recordNo) {
  const std::string number = NumberBetween(recordNo);
  // The number's width changes, the line does not: 76 characters in all.
  const std::string filler(59 - number.size(), ' ');
  WriteRuns({{14, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  WriteRuns(
      {{14, Box(BoxVertical)}, {13, "  Record No.  :"}, {14, number + filler + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {12, "  Entered by  : "},
             {14, FieldText(ad.EnteredBy) + std::string(23, ' ') + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {11, "  Date entered: "},
             {14, FieldText(ad.DateEntered) + std::string(48, ' ') + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {10, "  Name of Item: "},
             {14, FieldText(ad.ItemName) + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical) + std::string(74, ' ') + Box(BoxVertical)}});
  for (int i = 0; i < 4; ++i) {
    WriteRuns({{14, Box(BoxVertical)},
               {3, "  " + std::to_string(i + 1) + ": "},
               {11, FieldText(ad.Description[i])},
               {14, "   " + Box(BoxVertical)}});
  }
  WriteRuns({{14, Box(BoxBottomLeft) + Across + Box(BoxBottomRight)}});
  WriteLine("");
  ContinuePrompt();
}

void ListAds() {
  SetColor(14, 0);
  ClearScreen();
  DataFile f;
  int count = OpenForMenu(&f, ItemFileName, ItemRecordSize, NoAdsNotice, 25);
  for (int n = 1; n <= count; ++n) {
    ItemRecord ad;
    std::string err;
    if (!DataFileRead(f, n, &ad, &err)) SysopFail(err);
    WriteAdBox(ad, n);
  }
  DataFileClose(&f);
}

void EraseAd() {
  ClearScreen();
  DataFile f;
  int count = OpenForMenu(&f, ItemFileName, ItemRecordSize, NoAdsNotice, 25);
  if (count < 1) return;
  SetColor(11, 0);
  WriteAt(10, 20,
          "Enter the Record No. to Erase [Max =" + NumberBetween(count) + "] (or Enter to quit): ");
  int n = ReadNumber();
  if (n <= 0 || n > count) {
    DataFileClose(&f);
    return;
  }
  SetColor(11, 0);
  WriteAt(11, 10, "Are you SURE you wish to Erase Record No.");
  SetColor(3, 0);
  WriteText(NumberBetween(n));
  SetColor(11, 0);
  WriteText("(Y/N)? ");
  SetColor(3, 0);
  std::string reply = ReadReply();
  DataFileClose(&f);
  // Only a lone "Y" or "y" erases; "yes" does not.
  if (reply != "Y" && reply != "y") return;
  std::string err;
  if (!RemoveRecord(ItemFileName, ItemRecordSize, n, &err)) SysopFail(err);
}
