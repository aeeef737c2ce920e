// How a value is written as text, the one rule for every place that shows or stores one:
// the boxes and fields of the screen, the program file, the assembler's listings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldan {

// Renders `value` through a template: a run of '#' with literal text around it. The
// number is right-aligned in the run, its '-' taking one position. A value that does
// not fit is written whole with "%" in front, longer than the template.
//
//   FormatNumber("####", -5) == "  -5"      FormatNumber(" ## ", 10) == " 10 "
//   FormatNumber("####", 10000) == "%10000"
std::string FormatNumber(std::string_view pattern, int value);

// The "####" rendering of a word, as FormatNumber("####", value) gives it, held without
// allocating: what every box and field shows.
class WordText {
 public:
  explicit WordText(int value);
  std::string_view view() const { return {chars_, size_}; }

 private:
  char chars_[12];
  std::size_t size_;
};

}  // namespace veldan
