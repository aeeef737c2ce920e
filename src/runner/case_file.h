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
//   points 2                   what the case is worth (1 unless told)
//   steps 500                  the case's step limit, in place of --max-steps
//   read-all                   the program must read every input of the case
//   hint Read until the zero.  shown when the case fails
//   hidden                     its inputs and expected values are kept from students
//
// A case file that is an exercise says so before its first case, with a title, the text
// that sets the task and the source a student starts from, each at most once:
//
//   title Sum until zero       the rest of the line
//   text <<END                 the lines up to the one that is END alone, as they are
//   Read numbers until a zero ...
//   END
//   source <<END               likewise; "text" and "source" also take one line
//   loop:   INP n
//   END
//
// docs/runner.md describes the format for its users. Each directive is one entry of the
// table in case_file.cc (kDirectives), which says where it may stand, whether it may be
// given twice, how it is read and how it is written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "runner/program_run.h"

namespace veldan {

struct ExpectedBox {
  int box;
  Word value;

  friend bool operator==(const ExpectedBox&, const ExpectedBox&) = default;
};

// The most points a case may be worth.
inline constexpr int kMostPoints = 1'000'000;

struct GradingCase {
  std::string name;
  int line = 0;               // of its "case" directive
  std::vector<Word> inputs;   // each in -999..9999
  std::vector<Word> outputs;  // exactly these, in this order
  std::optional<Word> ac;
  std::vector<ExpectedBox> boxes;  // in the order given, each box at most once
  StopKind stop = StopKind::kHalt;
  int points = 1;                       // 0..kMostPoints
  std::optional<std::uint64_t> steps;  // the step limit of this case, at least 1
  bool read_all = false;  // every input must have been read at the stop
  std::string hint;       // shown when the case fails; "" for none
  bool hidden = false;    // inputs and expected values not shown to students

  // Equal in what the case asks for: the line is left out.
  bool SameAs(const GradingCase& other) const;
};

// What a case file that is an exercise says besides its cases: "" for each part it does
// not give.
struct ExerciseText {
  std::string title;   // one line
  std::string text;    // the task, lines apart by LF
  std::string source;  // the source a student starts from, each line ended by LF

  bool empty() const { return title.empty() && text.empty() && source.empty(); }
  friend bool operator==(const ExerciseText&, const ExerciseText&) = default;
};

// A case file as a whole: an exercise's text, if any, and its cases.
struct Exercise {
  ExerciseText about;
  std::vector<GradingCase> cases;
};

// Reads a case file's bytes into `exercise`, as ParseCaseFile reads them, with the
// exercise's title, text and source.
std::vector<Diagnostic> ParseExercise(std::string_view text, Exercise& exercise);

// Reads a case file's bytes into `cases`. Returns every fault found, in line order, each
// with its line (0 for the file as a whole) and no column; the file is good when there is
// none. A file without a case is a fault. A UTF-8 byte order
// mark at the start is skipped; lines end in LF or CR LF. A UTF-16 file, and one whose
// lines end in CR alone, give one fault for the whole file and nothing else.
// Takes time in proportion to the file's size times the log of its number of cases.
std::vector<Diagnostic> ParseCaseFile(std::string_view text, std::vector<GradingCase>& cases);

// The faults as veldan-run writes them, one line each: "FILE:LINE: MESSAGE", or
// "FILE: MESSAGE" for the file as a whole, with `file` and the message shown as text from
// outside is (ShownText).
std::string CaseFileFaultText(std::string_view file, const std::vector<Diagnostic>& faults);

// A case file that ParseCaseFile reads back as `cases` (each SameAs its own), given
// cases that ParseCaseFile gave.
std::string CaseFileText(const std::vector<GradingCase>& cases);

// A case file that ParseExercise reads back as `exercise`, given one that it gave.
std::string ExerciseFileText(const Exercise& exercise);

}  // namespace veldan
