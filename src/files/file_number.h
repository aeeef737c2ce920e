// The number reader of Load: cuts the bytes of a program file into fields, one number
// each. Pure: it works on bytes already read.
//
//   " 901\r\n  -5\r\n"     one number a line, as Save writes it
//   "1,2 3\r\n4\r\n"       several a line, apart by commas or blanks: 1, 2, 3, 4
//   "\r\n"                 an empty line is an empty field: 0
#pragma once

#include <cstddef>
#include <string_view>

#include "base/types.h"
#include "files/file_error.h"

namespace veldan {

// A program file being read, field after field. A byte 26 counts as the end of the file.
struct ProgramReader {
  explicit ProgramReader(std::string_view file) : bytes(file.substr(0, file.find('\x1a'))) {}

  std::string_view bytes;  // the file up to its end or its first byte 26
  std::size_t position = 0;
};

// Reads the next field and converts it (FieldValue).
//
// Blanks are skipped; the field is every byte from there up to the first comma, blank or
// CR, or the end. A comma or CR that ends it is taken, with an LF right after the CR. An
// LF not after a CR stays in the field, and a CR right after that LF is dropped. NUL
// bytes are dropped. A field ended by a blank is followed by any further blanks and then
// one comma, or one CR with its LF, all taken too.
//
// On success returns kNone and sets `value`. Returns kPastEnd when nothing but blanks is
// left, kOverflow for a number outside -32768..32767; `value` is then untouched and the
// reader is not to be used further.
FileError ReadFileNumber(ProgramReader& file, Word& value);

}  // namespace veldan
