#include "sysop/ads.h"

#include <string>

#include "sysop/frame.h"

namespace {

constexpr const char* NoAdsNotice = "There are no ads in the database!";

void BoxEdge(const char* left, const char* right) {
  SetColor(14, 0);
  WriteLine(left + std::string(74, '\xCD') + right);
}

// One field line: edge, label in its colour, value and filler in yellow.
void FieldLine(int labelColor, const std::string& label, const std::string& value, int filler) {
  SetColor(14, 0);
  WriteText("\xBA");
  SetColor(labelColor, 0);
  WriteText(label);
  SetColor(14, 0);
  WriteText(value + std::string(filler, ' '));
  WriteLine("\xBA");
}

bool OpenItems(DataFile* f) {
  std::string err;
  if (!DataFileOpen(f, ItemFileName, ItemRecordSize, &err)) FileFailure(err);
  return true;
}

}  // namespace

void WriteAdBox(const ItemRecord& ad, int recordNo) {
  BoxEdge("\xC9", "\xBB");
  std::string number = NumberBetween(recordNo);
  // The number's width changes, the line does not: 76 characters in all.
  int filler = 75 - 16 - static_cast<int>(number.size());
  FieldLine(13, "  Record No.  :", number, filler < 0 ? 0 : filler);
  FieldLine(12, "  Entered by  : ", FieldText(ad.EnteredBy), 23);
  FieldLine(11, "  Date entered: ", FieldText(ad.DateEntered), 48);
  FieldLine(10, "  Name of Item: ", FieldText(ad.ItemName), 0);
  SetColor(14, 0);
  WriteLine("\xBA" + std::string(74, ' ') + "\xBA");
  for (int i = 0; i < 4; ++i) {
    SetColor(14, 0);
    WriteText("\xBA");
    SetColor(3, 0);
    WriteText("  " + std::to_string(i + 1) + ": ");
    SetColor(11, 0);
    WriteText(FieldText(ad.Description[i]));
    SetColor(14, 0);
    WriteLine("   \xBA");
  }
  BoxEdge("\xC8", "\xBC");
  WriteLine("");
  ContinuePrompt();
}

void ListAds() {
  SetColor(14, 0);
  ClearScreen();
  DataFile f;
  OpenItems(&f);
  int count = DataFileCount(f);
  if (count < 1) {
    EmptyFileNotice(NoAdsNotice, 25);
    DataFileClose(&f);
    return;
  }
  for (int n = 1; n <= count; ++n) {
    ItemRecord ad;
    std::string err;
    if (!DataFileRead(f, n, &ad, &err)) FileFailure(err);
    WriteAdBox(ad, n);
  }
  DataFileClose(&f);
}

void EraseAd() {
  ClearScreen();
  DataFile f;
  OpenItems(&f);
  int count = DataFileCount(f);
  if (count < 1) {
    EmptyFileNotice(NoAdsNotice, 25);
    DataFileClose(&f);
    return;
  }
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
  if (!RemoveRecord(ItemFileName, ItemRecordSize, n, &err)) FileFailure(err);
}
