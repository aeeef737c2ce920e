// What a reader of a text found wrong in it, and where: the one shape in which the readers
// of case files and assembler sources, and the disassembler, report what they find.
#pragma once

#include <string>
#include <string_view>

namespace veldan {

struct Diagnostic {
  int line = 0;    // from 1; 0 when it concerns the whole text
  int column = 0;  // of a byte within the line, from 1, a tab one column like any other
                   // byte; 0 when it concerns the whole line
  std::string message;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// `diagnostic` as a message about the text named `file`, without a line end:
// "FILE:LINE:COLUMN: KIND: MESSAGE", with ":COLUMN" left out when the column is 0, ":LINE"
// too when the line is 0, and "KIND: " when `kind` is "".
std::string DiagnosticText(std::string_view file, std::string_view kind,
                           const Diagnostic& diagnostic);

}  // namespace veldan
