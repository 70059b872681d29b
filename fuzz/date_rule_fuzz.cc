// The purge's date rule: DayNumber and DateIsLater over any text (a typed
// reply, the command line, a damaged record's date). Properties: "later" is a
// strict order (never of a date and itself, never both ways, transitive) that
// tells apart any two dates whose month, day or year differ; on real dates of
// the rule's calendar (every fourth year a leap year) the day after a date
// numbers one more, and "later" agrees with the day numbers. Sanitizers
// watch the arithmetic of every text.
//
// Input: three texts separated by newlines; the first six bytes also make a
// date of the rule's calendar.

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "sysop/day_number.h"

namespace {

int DaysIn(int month, int year) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

std::string DateText(int month, int day, int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

bool SameParts(const std::string& a, const std::string& b) {
  DateParts x = SplitDate(a), y = SplitDate(b);
  return x.month == y.month && x.day == y.day && x.year == y.year;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> t = FuzzSplit(all, '\n', 3);
  for (const std::string& a : t) {
    DayNumber(a);
    FuzzCheck(!DateIsLater(a, a), "a date is later than itself");
    for (const std::string& b : t) {
      bool ab = DateIsLater(a, b), ba = DateIsLater(b, a);
      FuzzCheck(!(ab && ba), "two dates are each later than the other");
      FuzzCheck(ab || ba || SameParts(a, b), "two different dates are not ordered");
      for (const std::string& c : t) {
        if (ab && DateIsLater(b, c)) FuzzCheck(DateIsLater(a, c), "later is not transitive");
      }
    }
  }

  // A real date from 01-01-0001 to 12-31-9998, and the day after it.
  int year = 1 + static_cast<int>((FuzzByte(&in) | FuzzByte(&in) << 8) % 9998);
  int month = 1 + static_cast<int>(FuzzByte(&in) % 12);
  int day = 1 + static_cast<int>(FuzzByte(&in) % DaysIn(month, year));
  int nextDay = day + 1, nextMonth = month, nextYear = year;
  if (nextDay > DaysIn(month, year)) {
    nextDay = 1;
    if (++nextMonth > 12) {
      nextMonth = 1;
      ++nextYear;
    }
  }
  std::string date = DateText(month, day, year);
  std::string next = DateText(nextMonth, nextDay, nextYear);
  FuzzCheck(DayNumber(next) == DayNumber(date) + 1, "the day after a date is not one more");
  FuzzCheck(DateIsLater(next, date) && !DateIsLater(date, next), "the day after is not later");
  // Another real date: "later" as the day numbers say.
  int otherYear = 1 + static_cast<int>(FuzzByte(&in) * 37 % 9998);
  int otherMonth = 1 + static_cast<int>(FuzzByte(&in) % 12);
  std::string other = DateText(otherMonth, 1 + static_cast<int>(FuzzByte(&in) % 28), otherYear);
  FuzzCheck(DateIsLater(other, date) == (DayNumber(other) > DayNumber(date)),
            "later and the day numbers disagree");
  return 0;
}
