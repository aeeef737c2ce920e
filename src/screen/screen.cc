#include "screen/screen.h"

#include <algorithm>

#include "screen/charset.h"

namespace veldan {

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{});
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::SetReverse(bool reverse) { reverse_ = reverse; }

void Screen::Print(std::string_view text) {
  const bool reverse = reverse_;
  if (!text.empty() && text.size() <= static_cast<std::size_t>(kScreenColumns + 1 - column_)) {
    // All on this row: the common case, every box and field.
    Cell* out = &cells_[row_ - 1][column_ - 1];
    for (char c : text) *out++ = Cell{static_cast<std::uint8_t>(c), reverse};
    column_ += static_cast<int>(text.size());
  } else {
    for (char c : text) {
      if (column_ > kScreenColumns) NewLine();
      cells_[row_ - 1][column_ - 1] = Cell{static_cast<std::uint8_t>(c), reverse};
      ++column_;
    }
  }
  ++version_;
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
  ++version_;
}

void Screen::ScrollUp() {
  std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{});
}

std::string Screen::Text(int row, int first, int last) const {
  std::string text;
  for (int column = first; column <= last; ++column) {
    std::uint8_t ch = At(row, column).ch;
    if (const BoxGlyph* glyph = FindBoxGlyph(ch)) {
      text += glyph->utf8;
    } else {
      text += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
    }
  }
  return text;
}

std::string Screen::RowText(int row) const { return Text(row, 1, kScreenColumns); }

std::string Screen::RowReverse(int row) const {
  std::string map;
  for (int column = 1; column <= kScreenColumns; ++column) {
    map += At(row, column).reverse ? '#' : ' ';
  }
  return map;
}

}  // namespace veldan
