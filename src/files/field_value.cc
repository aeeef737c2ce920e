#include "files/field_value.h"

#include <cstdint>
#include <string>

namespace veldan {

namespace {

// Far beyond every magnitude that fits a Word; counts saturate here so that a long run
// of digits cannot overflow them.
constexpr std::int64_t kSaturated = 1'000'000;

constexpr std::int64_t kMostNegative = -32768;
constexpr std::int64_t kMostPositive = 32767;

// Significant digits kept of a decimal mantissa: rounding needs only the digits up to
// the first behind the point, and more than five in front of it overflow anyway.
constexpr std::size_t kKeptDigits = 8;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (8 or 16), or -1.
int DigitIn(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

std::int64_t Saturate(std::int64_t x) {
  return x > kSaturated ? kSaturated : x < -kSaturated ? -kSaturated : x;
}

// Reads the "&H..." / "&O..." / "&..." form; `text` starts just after the "&".
std::int64_t BasedMagnitude(std::string_view text) {
  int base = 8;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  std::int64_t magnitude = 0;
  for (; i < text.size() && DigitIn(text[i], base) >= 0; ++i) {
    magnitude = Saturate(magnitude * base + DigitIn(text[i], base));
  }
  return magnitude;
}

// Reads a decimal number with optional fraction and exponent and rounds its magnitude,
// a half away from zero. Magnitudes too large for a Word come out as kSaturated.
std::int64_t DecimalMagnitude(std::string_view text) {
  // The number is 0.d1 d2 d3 ... x 10^point, with `digits` = d1 d2 d3 ..., leading zeros
  // left out (and only the first kKeptDigits of them kept).
  std::string digits;
  std::int64_t point = 0;
  bool any_digit = false;
  std::size_t i = 0;
  auto take = [&](char c, bool before_point) {
    any_digit = true;
    if (digits.empty() && c == '0') {
      if (!before_point) --point;
      return;
    }
    if (digits.size() < kKeptDigits) digits += c;
    if (before_point) point = Saturate(point + 1);
  };
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i) take(text[i], true);
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDecimalDigit(text[i]); ++i) take(text[i], false);
  }
  if (!any_digit) return 0;

  // An exponent counts only when at least one digit follows the "E" and its sign.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    if (j < text.size() && IsDecimalDigit(text[j])) {
      std::int64_t exponent = 0;
      for (; j < text.size() && IsDecimalDigit(text[j]); ++j) {
        exponent = Saturate(exponent * 10 + (text[j] - '0'));
      }
      point = Saturate(point + (negative ? -exponent : exponent));
    }
  }

  if (digits.empty()) return 0;  // only zeros
  if (point > 5) return kSaturated;
  std::int64_t whole = 0;
  for (std::int64_t k = 0; k < point; ++k) {
    std::size_t at = static_cast<std::size_t>(k);
    whole = whole * 10 + (at < digits.size() ? digits[at] - '0' : 0);
  }
  char first_fraction_digit = '0';
  if (point >= 0 && static_cast<std::size_t>(point) < digits.size()) {
    first_fraction_digit = digits[static_cast<std::size_t>(point)];
  }
  return first_fraction_digit >= '5' ? whole + 1 : whole;
}

}  // namespace

FileError FieldValue(std::string_view field, Word& value) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n')) ++i;
  if (i < field.size() && field[i] == '%') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';

  std::string_view rest = field.substr(i);
  std::int64_t magnitude = !rest.empty() && rest[0] == '&' ? BasedMagnitude(rest.substr(1))
                                                            : DecimalMagnitude(rest);
  std::int64_t result = negative ? -magnitude : magnitude;
  if (result < kMostNegative || result > kMostPositive) return FileError::kOverflow;
  value = static_cast<Word>(result);
  return FileError::kNone;
}

}  // namespace veldan
