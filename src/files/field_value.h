// The number a field of a program file stands for. Pure: text in, number out.
#pragma once

#include <string_view>

#include "base/types.h"
#include "files/file_error.h"

namespace veldan {

// Converts one field (the bytes between separators, as ReadFileNumber cuts them out).
//
// Blanks, tabs and LFs in front are skipped, then one "%" if present (how a value outside
// -999..9999 is written). Then comes the number, with an optional "+" or "-":
//   - decimal: digits with an optional fraction (".5", "2.", "2.5") and an optional
//     exponent ("1e3", "15E-1"), rounded to a whole number, a half away from zero
//     (2.5 -> 3, -2.5 -> -3);
//   - "&H" and hexadecimal digits, or "&O" or "&" and octal digits, in either case:
//     "&H1F" and "&O17" or "&17" are 31 and 15; the sign in front applies as to a
//     decimal ("-&H10" is -16).
// Whatever follows the number is ignored; a field with no number at its start gives 0.
//
// On success returns kNone and sets `value`. A number outside -32768..32767 returns
// kOverflow and leaves `value` as it was.
FileError FieldValue(std::string_view field, Word& value);

}  // namespace veldan
