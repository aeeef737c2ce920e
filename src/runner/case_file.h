// Case files: what a program must do for given inputs, case after case. Plain text, one
// directive a line; "#" starts a comment; blank lines are ignored:
//
//   case adds two numbers      a new case, named by the rest of the line
//   input 5 7                  numbers for INP, in order (input lines append)
//   output 12                  the outputs expected, in order (output lines append)
//   ac 12                      the AC expected at the stop
//   box 16 12                  the value expected in box 16 at the stop
//   stop halt                  how the run must end: halt (unless told), machine, limit,
//                              overflow or input
//
// docs/runner.md describes the format for its users.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/program_run.h"

namespace veldan {

struct ExpectedBox {
  int box;
  Word value;
};

struct GradingCase {
  std::string name;
  int line = 0;               // of its "case" directive
  std::vector<Word> inputs;   // each in -999..9999
  std::vector<Word> outputs;  // exactly these, in this order
  std::optional<Word> ac;
  std::vector<ExpectedBox> boxes;  // in the order given, each box at most once
  StopKind stop = StopKind::kHalt;
};

// A fault in a case file: the line it is on (0 for the file as a whole) and what is wrong.
struct CaseFileError {
  int line;
  std::string message;
};

// Reads a case file's text into `cases`. Returns every fault found, in line order; the
// file is good when there is none. A file without a case is a fault.
std::vector<CaseFileError> ParseCaseFile(std::string_view text, std::vector<GradingCase>& cases);

}  // namespace veldan
