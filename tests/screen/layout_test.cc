// The frame, the place of every box and field, and the numbers and marker drawn in them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screen/layout.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows 1 to 24 right after DrawScreen.
constexpr std::array<const char*, 24> kFrame = {
    "        0      1      2      3      4      5      6      7      8      9",
    "    ┌──────┬──────┬──────┬──────┬──────┬──────┬──────┬──────┬──────┬──────┐",
    "  0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 10 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 20 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 30 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 40 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 50 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 60 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 70 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 80 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    ├──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤",
    " 90 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │    0 │",
    "    └──────┴──────┴──────┴──────┴──────┼──────┼──────┼──────┼──────┼──────┤",
    "       input>       output>          PC│      │    AC│      │    SP│      │",
    "                                       └──────┘      └──────┘      └──────┘",
};

constexpr const char* kHeaderReverse =
    "       ###    ###    ###    ###    ###    ###    ###    ###    ###    ###       ";
constexpr const char* kLabelReverse =
    "####                                                                            ";
const std::string kNoReverse(80, ' ');

TEST(DrawScreen, DrawsTheWholeFrameWithItsReverseVideoLabels) {
  Headless h;
  h.sim.console.SetCursor(25, 1);
  h.sim.console.PrintText("old text");
  DrawScreen(h.sim.console);

  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(TrimRight(h.Row(row)), kFrame[row - 1]) << "row " << row;
    std::string expected = row == 1                                  ? kHeaderReverse
                           : (row >= 3 && row <= 21 && row % 2 == 1) ? kLabelReverse
                                                                     : kNoReverse;
    EXPECT_EQ(h.screen().RowReverse(row), expected) << "row " << row;
  }
  EXPECT_EQ(h.Row(25), kNoReverse);
  EXPECT_EQ(h.screen().RowReverse(25), kNoReverse);
  EXPECT_EQ(h.screen().cursor_row(), 24);
  EXPECT_EQ(h.screen().cursor_column(), 76);
  EXPECT_FALSE(h.screen().reverse());
}

struct Place {
  int field;
  int row;
  int marker_column;
  int number_column;
};

TEST(FieldGeometry, PlacesBoxesAndFields) {
  const Place places[] = {
      {0, 3, 6, 7},          {9, 3, 69, 70},           {10, 5, 6, 7},
      {99, 21, 69, 70},      {InputField, 23, 13, 14}, {OutputField, 23, 27, 28},
      {PCField, 23, 41, 42}, {ACField, 23, 55, 56},    {SPField, 23, 69, 70},
  };
  for (const Place& place : places) {
    EXPECT_EQ(FieldRow(place.field), place.row) << place.field;
    EXPECT_EQ(MarkerColumn(place.field), place.marker_column) << place.field;
    EXPECT_EQ(NumberColumn(place.field), place.number_column) << place.field;
  }
}

TEST(ShowNumber, OverwritesAllFourPositionsInTheColoursInForce) {
  Headless h;
  DrawScreen(h.sim.console);
  ShowNumber(h.sim.console, 42, 9999);
  ShowNumber(h.sim.console, 42, 5);
  EXPECT_EQ(h.Number(42), "   5");
  EXPECT_EQ(h.screen().Text(FieldRow(42), 1, 26), " 40 │    0 │    0 │    5 │");

  h.sim.console.SetColours(ReverseColours);
  ShowNumber(h.sim.console, OutputField, -999);
  h.sim.console.SetColours(NormalColours);
  EXPECT_EQ(h.Number(OutputField), "-999");
  EXPECT_EQ(h.screen().RowReverse(23).substr(27, 4), "####");
}

TEST(ShowNumber, AWideValueRunsOverTheCellToItsRight) {
  Headless h;
  DrawScreen(h.sim.console);
  ShowNumber(h.sim.console, 5, 10000);
  EXPECT_EQ(h.screen().Text(3, 40, 54), "│ %10000    0 │");
}

TEST(Marker, ShowAndClearTouchOnlyTheMarkerColumn) {
  Headless h;
  DrawScreen(h.sim.console);
  ShowNumber(h.sim.console, 37, 1234);
  ShowMarker(h.sim.console, 37);
  EXPECT_EQ(h.Marker(37), ">");
  EXPECT_EQ(h.screen().At(FieldRow(37), MarkerColumn(37)).reverse, true);
  EXPECT_EQ(h.Number(37), "1234");
  ClearMarker(h.sim.console, 37);
  EXPECT_EQ(h.Marker(37), " ");
  EXPECT_FALSE(h.screen().At(FieldRow(37), MarkerColumn(37)).reverse);
  EXPECT_EQ(h.Number(37), "1234");
}

}  // namespace
}  // namespace veldan::testing
