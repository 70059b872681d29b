#include "sysop/purge.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "sysop/console.h"
#include "sysop/day_number.h"

namespace {

// Unattended output: a screen line, or a plain text line when there is no
// terminal. A progress line that would repeat the one before is not written
// again in plain text: on the screen it overwrites itself invisibly.
std::string LastPlainLine;

void UnattendedLine(int row, const std::string& text) {
  if (SysopConsole.PlainOutput) {
    if (row == 2 && text == LastPlainLine) return;
    LastPlainLine = row == 2 ? text : "";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  if (row > 0) MoveTo(row, 1);
  WriteLine(text);
  if (row == 2) TerminalShow();
}

// `rule` in words, for the system log.
std::string RuleText(const PurgeRule& rule) {
  if (!rule.byDays) return "ads dated on or before " + rule.date;
  return "ads" + NumberBetween(rule.days) + "days old or older";
}

void RunPurge(const PurgeRule& rule, bool unattended, const std::string& headline) {
  if (unattended) {
    LastPlainLine.clear();
    SetColor(PcHiWhite, PcBlack);
    UnattendedLine(1, headline);
  }
  std::string err;
  int kept = 0, total = 0;
  if (!PurgeItems(rule, unattended, &err, &kept, &total)) SysopFail(err);
  if (unattended) {
    LogInfo("unattended purge of " + RuleText(rule) + ": " + std::to_string(total - kept) + " of " +
            std::to_string(total) + " removed");
    UnattendedLine(0, "Done!  No problems to report...");
    UnattendedLine(0, "");
  }
}

}  // namespace

bool PurgeKeeps(const PurgeRule& rule, const ItemRecord& ad) {
  std::string entered = FieldText(ad.DateEntered);
  if (!rule.byDays) return DateIsLater(entered, rule.date);
  long long age = static_cast<long long>(rule.today) - DayNumber(entered);
  return age < rule.days;
}

std::string ProgressText(int recordNo, int count) {
  // Halves go to the even neighbour: 12.5 shows as 12, 37.5 as 38.
  long percent = count > 0 ? RoundHalfEven(recordNo * 100.0 / count) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%3ld%% done", percent);
  return text;
}

bool PurgeItems(const PurgeRule& rule, bool unattended, std::string* err, int* kept, int* total) {
  std::string itemPath = DataFilePath(ItemFileName);
  std::string leftover = DataFilePath(PurgeFileName);
  if (!DosPlainFile(itemPath, err)) return false;
  // A purge cut short left its old ads there; they are the SysOp's to sort
  // out by hand, so nothing is touched.
  if (DosFileExists(leftover)) {
    *err = leftover + ": left over from an interrupted purge; check it and remove it by hand";
    return false;
  }
  DataFileRewrite w;
  if (!RewriteBegin(&w, ItemFileName, ItemRecordSize, err)) return false;
  int count = DataFileCount(w.source);
  int stayed = 0;
  for (int n = 1; n <= count; ++n) {
    if (unattended) UnattendedLine(2, ProgressText(n, count));
    ItemRecord ad;
    if (!DataFileRead(w.source, n, &ad, err)) {
      RewriteAbort(&w);
      return false;
    }
    if (!PurgeKeeps(rule, ad)) continue;
    if (!RewriteAdd(&w, &ad, err)) {
      RewriteAbort(&w);
      return false;
    }
    ++stayed;
  }
  if (kept) *kept = stayed;
  if (total) *total = count;
  // The new item file replaces the old one in one step; no temporary file of
  // the old ads is left behind.
  return RewriteCommit(&w, nullptr, err);
}

void PurgeByDate(const std::string& dateText, bool unattended) {
  PurgeRule rule;
  rule.date = dateText;
  RunPurge(rule, unattended, "Purging messages older than : " + dateText);
}

void PurgeByDays(int days, bool unattended) {
  PurgeRule rule;
  rule.byDays = true;
  rule.days = days;
  rule.today = DayNumber(ClockDate());
  RunPurge(rule, unattended, "Purging messages older than :" + NumberBetween(days) + "days old.");
}

void PurgeMenu() {
  ClearScreen();
  DataFile f;
  if (OpenForMenu(&f, ItemFileName, ItemRecordSize,
                  "There aren't any ads in the database to purge!", 20) < 1)
    return;
  SetColor(PcHiWhite, PcBlack);
  WriteAt(3, 1, "1) Purge by date (MM-DD-YYYY)");
  WriteLine("");
  WriteAt(4, 1, "2) Purge by # days");
  WriteLine("");
  SetColor(PcHiYellow, PcBlack);
  WriteAt(6, 1, "Enter your choice: ");
  int key = 0;
  while (key != '1' && key != '2') key = WaitKey();
  if (key == '1') {
    ClearScreen();
    SetColor(PcHiYellow, PcBlack);
    WriteAt(4, 1, "The Current Date is :" + ClockDate());
    WriteLine("");
    WriteAt(5, 1, "Enter the date to purge ads older than (MM-DD-YYYY): ");
    std::string reply = ReadReply();
    DataFileClose(&f);
    if (!reply.empty()) PurgeByDate(reply, false);
    return;
  }
  SetColor(PcHiYellow, PcBlack);
  WriteAt(4, 1, "Enter the number of days to keep in database (Enter quits): ");
  int days = ReadNumber();
  DataFileClose(&f);
  if (days != 0) PurgeByDays(days, false);
}
