#include "base/number_text.h"

#include <charconv>
#include <cstring>

namespace veldan {

namespace {

// Writes `value` right-aligned in `width` positions at `out`, or "%" and the whole value
// when it needs more; returns the length. `out` has room for width + 8 characters.
std::size_t RenderRun(int value, std::size_t width, char* out) {
  if (width == 4 && value >= -999 && value <= 9999) {
    // Every box and field value: four characters, filled from the right.
    char* p = out + 4;
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    while (p != out) *--p = ' ';
    return 4;
  }
  char digits[12];
  auto length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  std::size_t pad = 0;
  if (length > width) {
    *out++ = '%';
  } else {
    pad = width - length;
    std::memset(out, ' ', pad);
  }
  std::memcpy(out + pad, digits, length);
  return (length > width ? 1 : pad) + length;
}

}  // namespace

std::string FormatNumber(std::string_view pattern, int value) {
  std::size_t first = pattern.find('#');
  if (first == std::string_view::npos) return std::string(pattern);
  std::size_t end = pattern.find_first_not_of('#', first);
  if (end == std::string_view::npos) end = pattern.size();

  std::string out(pattern.size() + 8, ' ');
  pattern.copy(out.data(), first);
  std::size_t length = first + RenderRun(value, end - first, out.data() + first);
  out.resize(length);
  out += pattern.substr(end);
  return out;
}

WordText::WordText(int value) : size_(RenderRun(value, 4, chars_)) {}

}  // namespace veldan
