/*
 * Runs ParseCommandLine over a table of lines and compares all three fields of each result, so a
 * row also shows that the fields its mode does not use keep their defaults. The rows cover both
 * switch characters, either case, blanks in several places, missing values and very long lines.
 */
#include "sysop/command_line.h"

#include <gtest/gtest.h>

TEST(ParseCommandLine, Table) {
  struct Row {
    std::string line;
    SysopMode mode;
    std::string date;
    double days;
  } rows[] = {
      {"", SysopMode::Menu, "", 0},
      {"/X", SysopMode::Menu, "", 0},
      {"P01-15-1991", SysopMode::Menu, "", 0},
      {"/P01-15-1991", SysopMode::PurgeByDate, "01-15-1991", 0},
      {"/P 01-15-1991", SysopMode::PurgeByDate, "01-15-1991", 0},
      {"/PURGE 01-15-1991", SysopMode::PurgeByDate, "01-15-1991", 0},
      {"   -p 12-31-1990", SysopMode::PurgeByDate, "12-31-1990", 0},
      {"/P", SysopMode::PurgeByDate, "/P", 0},
      {"/D30", SysopMode::PurgeByDays, "", 30},
      {"/D 30", SysopMode::PurgeByDays, "", 30},
      {"-d30", SysopMode::PurgeByDays, "", 30},
      {"/d 14", SysopMode::PurgeByDays, "", 14},
      {"/D", SysopMode::PurgeByDays, "", 0},
      {"/Dx", SysopMode::PurgeByDays, "", 0},
      {"/D -7", SysopMode::PurgeByDays, "", -7},
      {std::string(5000, 'x'), SysopMode::Menu, "", 0},
      {"/P" + std::string(5000, ' ') + "02-01-1990", SysopMode::PurgeByDate, "02-01-1990", 0},
  };
  for (const Row& r : rows) {
    // Cut to 40 characters so that a failing row of 5,000 does not flood the output.
    SCOPED_TRACE(r.line.substr(0, 40));
    SysopCommand c = ParseCommandLine(r.line);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.date, c.dateText);
    EXPECT_EQ(r.days, c.days);
  }
}
