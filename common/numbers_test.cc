/*
 * Holds the number conventions to tables of inputs and results: rounding to even, the leading
 * blank of NumberText, and how NumericValue reads typed text. Values past the range of double or
 * long must come back as finite limits.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

TEST(Numbers, RoundHalfEven) {
  struct Row {
    double value;
    long expected;
  } rows[] = {
      {2.5, 2},
      {3.5, 4},
      {0.5, 0},
      {1.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.0, 0},
      {7.0, 7},
      {32767.5, 32768},
      {1e300, LONG_MAX},
      {-1e300, LONG_MIN},
      {NAN, 0},
      {INFINITY, LONG_MAX},
      {-INFINITY, LONG_MIN},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(row.expected, RoundHalfEven(row.value));
  }
}

TEST(Numbers, NumberTextHasLeadingBlankUnlessNegative) {
  EXPECT_EQ(" 5", NumberText(5));
  EXPECT_EQ("-5", NumberText(-5));
  EXPECT_EQ(" 0", NumberText(0));
  EXPECT_EQ(" 32767", NumberText(32767));
  EXPECT_EQ("-9223372036854775808", NumberText(LONG_MIN));
}

// Where reading stops early, what came before counts: "2e+" has no exponent digits and reads as 2,
// "12-31-1990" ends at the first dash as 12. Only blanks are skipped in front, so a tab makes the
// value 0.
TEST(Numbers, NumericValueLikeATypedDecimal) {
  struct Row {
    const char* text;
    double expected;
  } rows[] = {
      {"", 0},
      {"   ", 0},
      {"42", 42},
      {"   42", 42},
      {" +7x", 7},
      {"-", 0},
      {"+", 0},
      {"-12", -12},
      {"3.25", 3.25},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"2e", 2},
      {"2e+", 2},
      {"2ex", 2},
      {"07", 7},
      {"7-", 7},
      {"1 2", 1},
      {"abc", 0},
      {"--5", 0},
      {"\t5", 0},
      {"0001.50", 1.5},
      {"12-31-1990", 12},
      {"1e-999", 0},
      {"0e999999999999999999999", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_DOUBLE_EQ(row.expected, NumericValue(row.text));
  }
}

TEST(Numbers, NumericValueOfHugeInputStaysFinite) {
  EXPECT_EQ(DBL_MAX, NumericValue("1e999"));
  EXPECT_EQ(-DBL_MAX, NumericValue("-1e999"));
  EXPECT_EQ(DBL_MAX, NumericValue(std::string(1000, '9')));
  EXPECT_EQ(0.0, NumericValue("0." + std::string(1000, '0') + "1"));
  // The 1 is the 1001st decimal, so the exponent of 1001 brings the value back to 1. Leading zeros
  // and exponent have to be added up before the range test, or this would read as 0.
  EXPECT_DOUBLE_EQ(1.0, NumericValue("0." + std::string(1000, '0') + "1e1001"));
  EXPECT_DOUBLE_EQ(1e300, NumericValue("1" + std::string(300, '0')));
  // Far past any record number, and no undefined conversion on the way.
  EXPECT_EQ(LONG_MAX, RoundHalfEven(NumericValue(std::string(1000, '9'))));
}
