// swsysop's purge over item files as damage leaves them: any length, a half
// record at the end, any bytes in any field. Properties: the purge succeeds
// unless a purge file of an earlier one is in the way, and then touches
// nothing; it reads as many ads as the file counts (its length over the record
// size, halves to even) and leaves exactly those the rule keeps, each whole,
// in their order, the last one padded with blanks as a read gives it; nothing
// but the item file is left behind; and a second purge by the same rule keeps
// every ad and changes no byte.
//
// Input: a byte of choices (by date or by days, a purge file in the way), a
// byte choosing the date or the number of days, then the item file. Where a
// record's first byte is '#', its date field gets one of a few dates, so that
// the rule has dates to decide on.

#include <dirent.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "common/data_file.h"
#include "common/records.h"
#include "fuzz/fuzz.h"
#include "sysop/console.h"
#include "sysop/day_number.h"
#include "sysop/purge.h"

namespace {

const char* const Dates[] = {"01-15-1991", "01-14-1991", "12-31-1990", "02-29-1992",
                             "01-01-2000", "1-5-1991",   "13-01-1991", "00-00-0000"};
constexpr size_t DateCount = sizeof Dates / sizeof Dates[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterEmptyDir();
  ResetSysopConsole();
  FuzzInput in{data, size};
  unsigned choices = FuzzByte(&in);
  unsigned value = FuzzByte(&in);
  PurgeRule rule;
  rule.byDays = choices & 1;
  rule.date = Dates[value % DateCount];
  rule.today = DayNumber("01-15-1991");
  rule.days = static_cast<int>(value % 64) - 8;
  std::string bytes = FuzzRest(&in);
  const size_t record = ItemRecordSize;
  for (size_t at = 0; at < bytes.size(); at += record) {
    size_t field = at + offsetof(ItemRecord, DateEntered);
    if (bytes[at] != '#' || field >= bytes.size()) continue;
    std::string date = Dates[static_cast<unsigned char>(bytes[at + 1]) % DateCount];
    date.resize(std::min<size_t>(DateWidth, bytes.size() - field), ' ');
    bytes.replace(field, date.size(), date);
  }
  FuzzWriteFile(ItemFileName, bytes);
  bool inTheWay = choices & 2;
  if (inTheWay) FuzzWriteFile(PurgeFileName, "ads of an interrupted purge");

  std::string err;
  int kept = -1, total = -1;
  bool ok = PurgeItems(rule, false, &err, &kept, &total);
  if (inTheWay) {
    FuzzCheck(!ok && !err.empty(), "a purge ran over the file of an earlier one");
    FuzzCheck(FuzzReadFile(ItemFileName) == bytes &&
                  FuzzReadFile(PurgeFileName) == "ads of an interrupted purge",
              "a refused purge changed a file");
    return 0;
  }
  FuzzCheck(ok, "a purge of a damaged file failed");

  size_t count = static_cast<size_t>(
      FuzzRoundedQuotient(static_cast<long long>(bytes.size()), static_cast<long long>(record)));
  std::string padded = bytes;
  padded.resize(count * record, ' ');
  std::string expected;
  int keeps = 0;
  for (size_t n = 0; n < count; ++n) {
    ItemRecord ad;
    padded.copy(reinterpret_cast<char*>(&ad), record, n * record);
    if (!PurgeKeeps(rule, ad)) continue;
    expected.append(padded, n * record, record);
    ++keeps;
  }
  FuzzCheck(total == static_cast<int>(count), "the purge read another number of ads");
  FuzzCheck(kept == keeps, "the purge reported another number of ads kept");
  std::string after = FuzzReadFile(ItemFileName);
  FuzzCheck(after == expected, "the item file is not the ads the rule keeps, whole and in order");
  FuzzCheck(FuzzEntries() == std::set<std::string>{ItemFileName}, "the purge left other files");

  FuzzCheck(PurgeItems(rule, false, &err, &kept, &total), "a second purge failed");
  FuzzCheck(kept == keeps && total == keeps, "a second purge by the same rule removed ads");
  FuzzCheck(FuzzReadFile(ItemFileName) == expected, "a second purge changed the item file");
  return 0;
}
