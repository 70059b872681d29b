#include "sysop/day_number.h"

#include "common/numbers.h"

namespace {

// Keeps pieces such as "9e99" inside a range where the day arithmetic cannot
// overflow; real dates never come near it.
constexpr double PieceLimit = 99999;

std::string Piece(const std::string& text, size_t from, size_t count) {
  if (from >= text.size()) return "";
  return text.substr(from, count);
}

int PieceValue(const std::string& piece) {
  double v = NumericValue(piece);
  if (!(v > -PieceLimit)) v = -PieceLimit;  // also catches NaN
  if (v > PieceLimit) v = PieceLimit;
  return static_cast<int>(RoundHalfEven(v));
}

int FloorDiv4(int n) { return n >= 0 ? n / 4 : -((-n + 3) / 4); }

int MonthOffset(int month) {
  if (month < 1 || month > 12) return 0;
  const char* p = MonthOffsets + 2 * (month - 1);
  return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace

DateParts SplitDate(const std::string& text) {
  DateParts d;
  d.month = PieceValue(Piece(text, 0, 2));
  d.day = PieceValue(Piece(text, 3, 2));
  d.year = PieceValue(text.size() <= 4 ? text : text.substr(text.size() - 4));
  return d;
}

int DayNumber(const std::string& text) {
  DateParts d = SplitDate(text);
  int sum =
      d.day + 365 * d.year + FloorDiv4(d.year - 1) + 28 * (d.month - 1) + MonthOffset(d.month);
  // No century exception: every fourth year counts a 29th of February.
  if (d.year % 4 == 0 && d.month > 2) sum += 1;
  return sum;
}

bool DateIsLater(const std::string& a, const std::string& b) {
  DateParts x = SplitDate(a), y = SplitDate(b);
  if (x.year != y.year) return x.year > y.year;
  if (x.month != y.month) return x.month > y.month;
  return x.day > y.day;
}
