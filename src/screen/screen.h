// The screen model: the 80 x 25 cells of the console and its cursor. It is the one
// truth of what the screen shows; the terminal presenter only copies it out, and tests
// read it back as text and as a map of reverse-video cells.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldan {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';  // a code page 437 character
  bool reverse = false;   // false: NormalColours, true: ReverseColours
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  using Grid = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

  Screen() { Clear(); }

  // All cells blank in normal colours, cursor at row 1, column 1.
  void Clear();
  // Rows and columns count from 1. Out-of-range positions are clamped to the screen.
  void SetCursor(int row, int column) {
    row_ = std::clamp(row, 1, kScreenRows);
    column_ = std::clamp(column, 1, kScreenColumns);
    ++version_;
  }
  void SetReverse(bool reverse);
  // Writes bytes at the cursor, moving it on. Text that runs past column 80 goes on at
  // column 1 of the next row; past row 25 the screen scrolls up, as a console would.
  void Print(std::string_view text);
  // Moves the cursor to column 1 of the next row (scrolling past row 25).
  void NewLine();
  void CountBeep() {
    ++beeps_;
    ++version_;
  }

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Every cell, row by row from the top.
  const Grid& cells() const { return cells_; }
  int cursor_row() const { return row_; }
  // 81 when the last write ended in column 80.
  int cursor_column() const { return column_; }
  bool reverse() const { return reverse_; }
  int beeps() const { return beeps_; }
  // Changes whenever a cell, the cursor or the beep count changes.
  std::uint64_t version() const { return version_; }

  // Row `row` as UTF-8 text, all 80 cells.
  std::string RowText(int row) const;
  // Row `row` as 80 characters: '#' for a reverse-video cell, ' ' for a normal one.
  std::string RowReverse(int row) const;
  // Columns first..last of a row as UTF-8 text.
  std::string Text(int row, int first, int last) const;

 private:
  void ScrollUp();

  Grid cells_;
  int row_ = 1;
  int column_ = 1;
  bool reverse_ = false;
  int beeps_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace veldan
