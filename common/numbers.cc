#include "common/numbers.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double whole = std::floor(value);
  double rest = value - whole;
  // Halves go to the even neighbour, as everywhere in both programs.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // 2^63 is exact in a double; beyond the range of long the limits stand in.
  if (whole >= 9223372036854775808.0) return LONG_MAX;
  if (whole < -9223372036854775808.0) return LONG_MIN;
  return static_cast<long>(whole);
}

bool RoundToInt16(double value, int* n) {
  if (!(value >= -32768.5 && value <= 32767.5)) return false;
  long rounded = RoundHalfEven(value);
  if (rounded < -32768 || rounded > 32767) return false;
  *n = static_cast<int>(rounded);
  return true;
}

std::string NumberText(long n) {
  if (n < 0) return std::to_string(n);
  return " " + std::to_string(n);
}

double NumericValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The mantissa's digits without sign or point; `scale` places the point.
  std::string digits;
  size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  long scale = static_cast<long>(i - intStart);
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  }
  if (digits.empty()) return 0.0;
  // Whole numbers of few digits, as dates and record numbers are, need no
  // conversion through text: they are exact as doubles.
  bool point = scale != static_cast<long>(digits.size());
  bool raised = i < text.size() && (text[i] == 'E' || text[i] == 'e');
  if (!point && !raised && digits.size() <= 15) {
    double whole = 0;
    for (char d : digits) whole = whole * 10 + (d - '0');
    return negative ? -whole : whole;
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        // Far past the range of a double; more digits change nothing.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
    }
  }
  // Leading zeros neither add magnitude nor count against the range test.
  size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0.0;
  std::string mantissa = digits.substr(firstNonZero);
  long pointAt = scale - static_cast<long>(firstNonZero);
  // value = 0.mantissa * 10^(pointAt + exponent)
  long magnitude = pointAt + exponent;
  if (magnitude > DBL_MAX_10_EXP + 1) return negative ? -DBL_MAX : DBL_MAX;
  if (magnitude < DBL_MIN_10_EXP - DBL_DIG - 2) return 0.0;
  std::string normal = "0." + mantissa + "e" + std::to_string(magnitude);
  double value = 0.0;
  auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

bool WholeNumberText(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && !text.empty();
}
