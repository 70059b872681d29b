#include "sysop/day_number.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(DayNumber, Table) {
  struct Row {
    const char* date;
    int expected;
  } rows[] = {
      {"01-01-0001", 366},
      {"12-31-1990", 727212},
      {"01-01-1991", 727213},
      {"02-28-1992", 727636},
      {"02-29-1992", 727637},
      {"03-01-1992", 727638},
      {"02-28-1900", 694033},  // a century year still counts a 29th of February
      {"03-01-1900", 694035},
      {"00-10-1991", 727194},  // month 0 has no offset
      {"-1-01-1991", 727157},  // nor has a negative month
      {"13-01-1991", 727549},  // nor month 13
      {"/P", -29},             // month, day and year all read as 0
      {"7--15-1991", 727213 + 28 * 6 + 13 + 14},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.date);
    EXPECT_EQ(r.expected, DayNumber(r.date));
  }
}

TEST(DayNumber, CalendarDaysFollowOneAnother) {
  // With every fourth year a leap year, each day is one more than the day before.
  int before = DayNumber("12-31-1895");
  for (int year = 1896; year <= 1905; ++year) {
    for (int month = 1; month <= 12; ++month) {
      int length = month == 2 ? (year % 4 == 0 ? 29 : 28)
                   : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                             : 31;
      for (int day = 1; day <= length; ++day) {
        char text[40];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
        int now = DayNumber(text);
        ASSERT_EQ(before + 1, now) << text;
        before = now;
      }
    }
  }
}

TEST(DayNumber, HostileTextsStayInRange) {
  for (const char* text : {"", "9", "99-99-9e99", "1e9-1e9-1e99", "-9e9", "  -  -    "}) {
    SCOPED_TRACE(text);
    int n = DayNumber(text);
    EXPECT_LT(n, 40000000);
    EXPECT_GT(n, -40000000);
  }
}

TEST(DateIsLater, ComparesYearThenMonthThenDay) {
  struct Row {
    const char* a;
    const char* b;
    bool later;
  } rows[] = {
      {"01-16-1991", "01-15-1991", true},  {"01-15-1991", "01-15-1991", false},
      {"01-14-1991", "01-15-1991", false}, {"12-20-1990", "01-15-1991", false},
      {"02-01-1990", "01-15-1991", false}, {"01-01-1992", "12-31-1991", true},
      {"01-15-1991", "/P", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
    EXPECT_EQ(r.later, DateIsLater(r.a, r.b));
  }
}
