// How one field of a program file turns into a number.
#include <gtest/gtest.h>

#include <string>

#include "files/field_value.h"

namespace veldan::testing {
namespace {

TEST(FieldValue, ReadsDecimalNumbers) {
  struct Case {
    std::string field;
    Word value;
  };
  const Case cases[] = {
      // whole numbers, with what may stand around them
      {"7", 7}, {"  -5", -5}, {"+12", 12}, {"\t\n 3", 3}, {"0012", 12}, {"12abc", 12},
      {"1\t2", 1}, {"32767", 32767}, {"-32768", -32768},
      // no number at the start
      {"", 0}, {"abc", 0}, {"-", 0}, {".", 0}, {"- 5", 0}, {"e5", 0}, {"%", 0},
      {"% 5", 0}, {"-%5", 0},
      // "%" in front: a value outside -999..9999 as Save writes it
      {"%10000", 10000}, {"%-1000", -1000}, {"%7", 7},
      // fractions, rounded a half away from zero
      {"2.5", 3}, {"-2.5", -3}, {"2.49999", 2}, {"3.5", 4}, {"0.5", 1}, {".5", 1},
      {"-.5", -1}, {"0.05", 0}, {"5.", 5}, {"-0.4", 0}, {"32767.4", 32767},
      {"-32768.4", -32768}, {"1.23456789012345", 1},
      // exponents; an "E" without digits is not one
      {"1e3", 1000}, {"1E3", 1000}, {"15e-1", 2}, {"2.5e1", 25}, {"1e+2", 100},
      {"1e", 1}, {"1e+", 1}, {"1e-400", 0}, {"0e999999999999", 0},
      {"123456e-2", 1235}, {"0." + std::string(39, '0') + "1e40", 1},
      // "&H" hexadecimal, "&O" or "&" octal, either case
      {"&H1F", 31}, {"&h1f", 31}, {"&HFFF", 4095}, {"&H7FFF", 32767}, {"&O17", 15},
      {"&o17", 15}, {"&17", 15}, {"&18", 1}, {"&8", 0}, {"&H", 0}, {"&", 0}, {"&Hg", 0},
      {"-&H10", -16}, {"-&H8000", -32768}, {"&H1.5", 1}, {"&H000000000001F", 31},
      {"%&H10", 16},
  };
  for (const Case& c : cases) {
    Word value = -7;
    EXPECT_EQ(FieldValue(c.field, value), FileError::kNone) << '"' << c.field << '"';
    EXPECT_EQ(value, c.value) << '"' << c.field << '"';
  }
}

TEST(FieldValue, RefusesNumbersOutsideSixteenBits) {
  const std::string fields[] = {
      "32768",  "-32769", "40000",  "32767.5",  "-32768.5",   "1e5",   "99999",
      "99999999999999999999",   "1e999999999999", "%40000", "&H8000", "&HFFFF",
      "&O100000", "&200000", "-&H8001",
  };
  for (const std::string& field : fields) {
    Word value = -7;
    EXPECT_EQ(FieldValue(field, value), FileError::kOverflow) << '"' << field << '"';
    EXPECT_EQ(value, -7) << '"' << field << '"';
  }
}

}  // namespace
}  // namespace veldan::testing
