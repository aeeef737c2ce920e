// The fixed simulator screen: the frame drawn once at reset, the place of every box and
// field on it, and the numbers shown there (rendered as base/number_text.h writes them).
//
//        0      1          columns: marker 7j+6, number 7j+7..7j+10
//    ┌──────┬──────┬─      row of box n: 2 * (n div 10) + 3
//  0 │   >42│    0 │       fields 101..109 lie on row 23
//    ├──────┼──────┼─
#pragma once

#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/types.h"
#include "screen/console.h"

namespace veldan {

// Geometry of a field number n (a box 0..99, or one of the fields 101..109).
constexpr int FieldRow(int n) { return 2 * (n / 10) + 3; }
constexpr int MarkerColumn(int n) { return 7 * (n % 10) + 6; }
constexpr int NumberColumn(int n) { return 7 * (n % 10) + 7; }

// The cells of row `row` from column `first` to `last`.
struct CellSpan {
  int row;
  int first;
  int last;
};

// The six cells between two bars of the frame that show box or field n: its marker
// column, its four number cells and the blank after them.
constexpr CellSpan FieldCells(int n) { return {FieldRow(n), MarkerColumn(n), NumberColumn(n) + 4}; }

// Clears the screen and draws rows 1 to 24 of the frame, 0 in every box, the fields of
// row 23 empty. Leaves the cursor at row 24, column 76.
void DrawScreen(Console& console);

void LocateMarker(Console& console, int n);
void LocateNumber(Console& console, int n);
// The ">" marker beside box n, in reverse video.
void ShowMarker(Console& console, int n);
// A blank over the marker column of box n.
void ClearMarker(Console& console, int n);
// The "####" rendering of `value` at box or field n, in the colours in force.
void ShowNumber(Console& console, int n, Word value);
// PC has moved from box `from` to box `to`: the marker goes from beside the one to beside
// the other (erased and drawn again when they are the same), and the PC field shows `to`.
void MoveMarker(Console& console, int from, int to);
// `value` in the output field, in reverse video.
void ShowOutput(Console& console, Word value);
// Where the input field's label "input>" (or "file#>" in its place) starts on its row.
inline constexpr int kInputLabelColumn = 8;

// `label` over the six cells of the input field's label "input>" (row 23 from column 8),
// in reverse video or not; normal colours are in force afterwards.
void ShowInputLabel(Console& console, std::string_view label, bool reverse);

}  // namespace veldan
