#include "sysop/ads.h"

#include <string>

#include "common/record_box.h"
#include "sysop/console.h"

namespace {

constexpr const char* NoAdsNotice = "There are no ads in the database!";

const std::string Across(AdBoxInside, BoxHorizontal);

}  // namespace

void WriteAdBox(const ItemRecord& ad, int recordNo) {
  const std::string number = NumberBetween(recordNo);
  // The number's width changes, the line does not: 76 characters in all.
  const std::string filler = AdBoxFiller(RecordNoLabel, number.size());
  WriteRuns({{14, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  WriteRuns(
      {{14, Box(BoxVertical)}, {13, RecordNoLabel}, {14, number + filler + Box(BoxVertical)}});
  WriteRuns(
      {{14, Box(BoxVertical)},
       {12, EnteredByLabel},
       {14, FieldText(ad.EnteredBy) + AdBoxFiller(EnteredByLabel, NameWidth) + Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {11, DateEnteredLabel},
             {14, FieldText(ad.DateEntered) + AdBoxFiller(DateEnteredLabel, DateWidth) +
                      Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical)},
             {10, ItemNameLabel},
             {14, FieldText(ad.ItemName) + AdBoxFiller(ItemNameLabel, ItemNameWidth) +
                      Box(BoxVertical)}});
  WriteRuns({{14, Box(BoxVertical) + AdBoxFiller("") + Box(BoxVertical)}});
  for (int i = 0; i < DescriptionLineCount; ++i) {
    const std::string label = DescriptionLineLabel(i + 1);
    WriteRuns({{14, Box(BoxVertical)},
               {3, label},
               {11, FieldText(ad.Description[i])},
               {14, AdBoxFiller(label, DescriptionWidth) + Box(BoxVertical)}});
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
