#pragma once
// Purging old ads: by date or by age in days, from the menu or unattended from
// the command line.

#include <string>

#include "common/records.h"

/// Which ads a purge keeps.
struct PurgeRule {
  bool byDays = false;
  std::string date;  ///< by date: ads dated later than this stay
  int today = 0;     ///< by days: DayNumber of the system date
  int days = 0;      ///< by days: ads younger than this many days stay
};

/// True when `rule` keeps `ad`.
bool PurgeKeeps(const PurgeRule& rule, const ItemRecord& ad);
/// The progress line for record `recordNo` of `count`: the per cent value,
/// halves to even, right-aligned in three places, then "% done".
std::string ProgressText(int recordNo, int count);
/// Rewrites the item file with only the ads `rule` keeps, in their order.
/// Unattended, writes the progress line before each record. "Swapola.Dat"
/// holds the whole old file or exactly the kept ads at every moment. False
/// with `err` when the item file is missing, a "Swapola.Tmp" of an earlier
/// purge is in the way, or a file operation fails; the item file is then as it
/// was.
/// `kept` and `total`, when given, are set to the ads kept and the ads read.
bool PurgeItems(const PurgeRule& rule, bool unattended, std::string* err, int* kept = nullptr,
                int* total = nullptr);

/// Removes the ads dated on or before `dateText`. Unattended, writes the
/// headline, progress and closing lines. A failure ends the program.
void PurgeByDate(const std::string& dateText, bool unattended);
/// Removes the ads `days` or more days old.
void PurgeByDays(int days, bool unattended);
/// The menu entry: asks for the rule and its value and purges silently.
void PurgeMenu();
