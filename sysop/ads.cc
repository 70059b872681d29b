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
  WriteRuns({{PcHiYellow, Box(BoxTopLeft) + Across + Box(BoxTopRight)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiMagenta, RecordNoLabel},
             {PcHiYellow, number + filler + Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiRed, EnteredByLabel},
             {PcHiYellow, FieldText(ad.EnteredBy) + AdBoxFiller(EnteredByLabel, NameWidth) +
                              Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiCyan, DateEnteredLabel},
             {PcHiYellow, FieldText(ad.DateEntered) + AdBoxFiller(DateEnteredLabel, DateWidth) +
                              Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical)},
             {PcHiGreen, ItemNameLabel},
             {PcHiYellow, FieldText(ad.ItemName) + AdBoxFiller(ItemNameLabel, ItemNameWidth) +
                              Box(BoxVertical)}});
  WriteRuns({{PcHiYellow, Box(BoxVertical) + AdBoxFiller("") + Box(BoxVertical)}});
  // The array counts from 0 and the labels from 1: Description[0] goes with
  // DescriptionLineLabel(1).
  for (int i = 0; i < DescriptionLineCount; ++i) {
    const std::string label = DescriptionLineLabel(i + 1);
    WriteRuns({{PcHiYellow, Box(BoxVertical)},
               {PcCyan, label},
               {PcHiCyan, FieldText(ad.Description[i])},
               {PcHiYellow, AdBoxFiller(label, DescriptionWidth) + Box(BoxVertical)}});
  }
  WriteRuns({{PcHiYellow, Box(BoxBottomLeft) + Across + Box(BoxBottomRight)}});
  WriteLine("");
  // WriteRuns leaves its last colour in force, so the prompt comes out in bright yellow.
  ContinuePrompt();
}

void ListAds() {
  SetColor(PcHiYellow, PcBlack);
  ClearScreen();
  ShowEachRecord(ItemFileName, NoAdsNotice, WriteAdBox);
}

void EraseAd() {
  // Asked again after a door node moved the records: only the ad that had the
  // number when the prompt was shown goes.
  for (;;) {
    ClearScreen();
    DataFile f;
    int count = OpenForMenu(&f, ItemFileName, ItemRecordSize, NoAdsNotice, 25);
    if (count < 1) return;
    SetColor(PcHiCyan, PcBlack);
    WriteAt(
        10, 20,
        "Enter the Record No. to Erase [Max =" + NumberBetween(count) + "] (or Enter to quit): ");
    int n = ReadNumber();
    if (n <= 0 || n > count) {
      DataFileClose(&f);
      return;
    }
    // From the file as it was when the count was taken: the one opened then,
    // which no rewrite since has touched.
    ItemRecord seen;
    std::string err;
    if (!DataFileRead(f, n, &seen, &err)) SysopFail(err);
    SetColor(PcHiCyan, PcBlack);
    WriteAt(11, 10, "Are you SURE you wish to Erase Record No.");
    SetColor(PcCyan, PcBlack);
    WriteText(NumberBetween(n));
    SetColor(PcHiCyan, PcBlack);
    WriteText("(Y/N)? ");
    SetColor(PcCyan, PcBlack);
    std::string reply = ReadReply();
    DataFileClose(&f);
    // Only a lone "Y" or "y" erases; "yes" does not.
    if (reply != "Y" && reply != "y") return;
    if (RemoveSeenRecord(ItemFileName, ItemRecordSize, n, &seen,
                         "The ads changed meanwhile; nothing was erased!", 18))
      return;
  }
}
