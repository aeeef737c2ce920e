#include "screen/layout.h"

#include "screen/charset.h"

namespace veldan {

namespace {

std::string Repeat(std::uint8_t ch, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(ch));
}

std::string Box(std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

// A grid border row: `left`, then each cell's six inner columns of ─ followed by the
// joint that `joint(j)` names at column 7j + 12.
template <typename Joint>
void BorderRow(Console& console, std::uint8_t left, Joint joint) {
  std::string row = "    " + Box(left);
  for (int j = 0; j < 10; ++j) row += Repeat(kBoxHorizontal, 6) + Box(joint(j));
  console.PrintLine(row);
}

void ColumnHeaders(Console& console) {
  console.PrintBlanks(7);
  for (int j = 0; j < 10; ++j) {
    console.SetColours(ReverseColours);
    console.PrintText(FormatNumber(" # ", j));
    console.SetColours(NormalColours);
    if (j < 9) console.PrintBlanks(4);
  }
  console.PrintLine("");
}

void DataRow(Console& console, int i) {
  console.SetColours(ReverseColours);
  console.PrintText(FormatNumber(" ## ", 10 * i));
  console.SetColours(NormalColours);
  std::string row = Box(kBoxVertical);
  for (int j = 0; j < 10; ++j) row += FormatNumber(" #### ", 0) + Box(kBoxVertical);
  console.PrintLine(row);
}

void FieldsRow(Console& console) {
  const std::string bar = Box(kBoxVertical);
  console.PrintLine("       input>       output>          PC" + bar + "      " + bar + "    AC" +
                    bar + "      " + bar + "    SP" + bar + "      " + bar);
}

void ValueBoxBottoms(Console& console) {
  std::string bottom = Box(kBoxBottomLeft) + Repeat(kBoxHorizontal, 6) + Box(kBoxBottomRight);
  console.PrintText(std::string(39, ' ') + bottom + "      " + bottom + "      " + bottom);
}

}  // namespace

void DrawScreen(Console& console) {
  console.SetColours(NormalColours);
  console.ClearScreen();
  ColumnHeaders(console);
  BorderRow(console, kBoxTopLeft, [](int j) { return j < 9 ? kBoxTopTee : kBoxTopRight; });
  for (int i = 0; i < 10; ++i) {
    DataRow(console, i);
    if (i < 9) {
      BorderRow(console, kBoxLeftTee, [](int j) { return j < 9 ? kBoxCross : kBoxRightTee; });
    }
  }
  BorderRow(console, kBoxBottomLeft, [](int j) {
    return j < 4 ? kBoxBottomTee : j < 9 ? kBoxCross : kBoxRightTee;
  });
  FieldsRow(console);
  ValueBoxBottoms(console);
}

void LocateMarker(Console& console, int n) { console.SetCursor(FieldRow(n), MarkerColumn(n)); }

void LocateNumber(Console& console, int n) { console.SetCursor(FieldRow(n), NumberColumn(n)); }

void ShowMarker(Console& console, int n) {
  LocateMarker(console, n);
  console.SetColours(ReverseColours);
  console.PrintText(">");
  console.SetColours(NormalColours);
}

void ClearMarker(Console& console, int n) {
  LocateMarker(console, n);
  console.PrintText(" ");
}

void ShowNumber(Console& console, int n, Word value) {
  LocateNumber(console, n);
  console.PrintText(WordText(value).view());
}

void MoveMarker(Console& console, int from, int to) {
  ClearMarker(console, from);
  ShowMarker(console, to);
  ShowNumber(console, PCField, static_cast<Word>(to));
}

void ShowInputLabel(Console& console, std::string_view label, bool reverse) {
  console.SetCursor(FieldRow(InputField), kInputLabelColumn);
  if (reverse) console.SetColours(ReverseColours);
  console.PrintText(label);
  console.SetColours(NormalColours);
}

void ShowOutput(Console& console, Word value) {
  console.SetColours(ReverseColours);
  ShowNumber(console, OutputField, value);
  console.SetColours(NormalColours);
}

}  // namespace veldan
