// The page's course tools, on the very libraries of veldan-asm and veldan-run: a source
// assembled for the boxes with its messages, the listing of the boxes, the text of a
// program file, and grading with the report that veldan-run --check prints. Plain C++
// that answers in text (JSON where the page reads fields), built natively too;
// studio_main.cc makes it the page's second WebAssembly module, loaded when first used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/program_format.h"
#include "runner/case_file.h"
#include "runner/grading.h"

namespace veldan {

// The assembly of `source`, as JSON. When it is good:
//   {"filled": N, "words": [100 numbers], "lines": [100 numbers], "errors": 0, "messages": []}
// with N the boxes that its statements filled (0 for a source with no statement), and
// for each box the line of the statement that filled it (0 for none: Assembly::lines);
// otherwise the count of errors and the messages, in source order, each error followed
// by its note when it has one:
//   {"errors": 1, "messages": [{"line": 3, "column": 5, "text": "3:5: unknown mnemonic 'FOO'"}, ...]}
// Lines count from 1, and columns count bytes of the line from 1, as the assembler does.
std::string AssemblyJson(std::string_view source);

// The machine's 18 instructions, from the table the assembler and the disassembler use,
// as JSON: [{"code": "1AA", "mnemonic": "INP", "operand": "AA", "does": "input a number
// into box AA", "example": "INP 20"}, ...], in the table's order. `code` is the word as
// typed into a box ("3 n" for an instruction whose value is in the next box), `operand`
// what follows the mnemonic in a source ("", "#n" or "AA"), and `example` a statement
// that the assembler takes.
std::string InstructionsJson();

// The listing of `words` (veldan-asm -d) as JSON: {"listing": "...", "messages": []}, or
// {"messages": [{"text": "box 17 holds 10000, outside -999..9999"}, ...]} for boxes that
// no statement can write.
std::string ListingJson(const ProgramWords& words);

// What the case file `bytes` says as an exercise, as JSON: {"faults": "", "title": ...,
// "text": ..., "source": ..., "cases": N, "hidden": H}, with N the cases and H the
// hidden ones among them; or {"faults": "FILE:LINE: ...\n..."} (CaseFileFaultText, under
// the name `name`) for a file with faults.
std::string ExerciseJson(std::string_view name, std::string_view bytes);

// Grading as veldan-run --check CASES FILE... does it: the case file first, then each
// submission in turn (one call each, so that the page can show its progress), then the
// report.
class PageGrading {
 public:
  // Reads the case file named `name`, of `size` bytes, from its `bytes`. Returns its
  // faults as veldan-run writes them (CaseFileFaultText), or "" when it is good. A file
  // that veldan-run's reader would not read (CheckFileSize) is refused with its message,
  // a case file and a program file alike: the page need pass no more than one byte over
  // kMaxProgramFileBytes.
  std::string ReadCases(std::string name, std::string_view bytes, std::uint64_t size);

  // How many cases the case file holds.
  std::size_t case_count() const { return cases_.size(); }

  // Leaves out the hidden cases, for a student who checks a program against the cases
  // that are not hidden; returns how many were left out.
  std::size_t LeaveOutHidden();

  // REQUIRES: ReadCases found no fault. Grades the submission `name` of `size` bytes, its
  // `bytes` as read, as veldan-run grades a file of that name (GradeSubmission): an
  // assembler source when the name ends in .vas, else a program file; or, with
  // GradeWords, the program `words` under the name `name`. `case_done` is told of each
  // case as it is done. A file over the size limit is not graded, "File too large".
  void GradeFile(std::string name, std::string_view bytes, std::uint64_t size,
                 const CaseDone& case_done = {});
  void GradeWords(std::string name, const ProgramWords& words, const CaseDone& case_done = {});

  // The report of the files graded so far, as veldan-run --check prints it (kText),
  // or with --csv, --json.
  std::string Report(ReportFormat format) const;

  // The report's last line, without its line feed (GradingSummary).
  std::string Summary() const;

  // What veldan-run adds on standard error for the files it could not grade: a line
  // "NAME: WHY" each, and "NAME: hint: HINT" where there is a hint; "" when every file
  // was graded.
  std::string Messages() const;

 private:
  std::string case_file_;
  std::vector<GradingCase> cases_;
  std::vector<FileResult> files_;
};

}  // namespace veldan
