#pragma once
// Date texts "MM-DD-YYYY" read by fixed positions, and the day numbers the
// purge measures the age of an ad with.

#include <string>

/// Days in the months before month m of a common year, minus 28 x (m - 1),
/// two digits per month from January.
constexpr const char* MonthOffsets = "000303060811131619212426";

/// The three pieces of a date text: month from characters 1-2, day from 4-5,
/// year from the last four, each the numeric value of its piece (0 when the
/// piece holds no number).
struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
};

/// Splits a date text by its fixed positions; texts of any length are accepted.
DateParts SplitDate(const std::string& text);
/// The day number of a date text: every fourth year is a leap year, and a month
/// outside 1-12 has no offset. Only differences of day numbers mean anything.
int DayNumber(const std::string& text);
/// True when date text `a` lies later in the calendar than `b` (year, then
/// month, then day).
bool DateIsLater(const std::string& a, const std::string& b);
