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
//   {"filled": N, "words": [100 numbers], "errors": 0, "messages": []}
// with N the boxes that its statements filled (0 for a source with no statement);
// otherwise the count of errors and the messages, in source order, each error followed
// by its note when it has one:
//   {"errors": 1, "messages": [{"line": 3, "column": 5, "text": "3:5: unknown mnemonic 'FOO'"}, ...]}
// Lines count from 1, and columns count bytes of the line from 1, as the assembler does.
std::string AssemblyJson(std::string_view source);

// The listing of `words` (veldan-asm -d) as JSON: {"listing": "...", "messages": []}, or
// {"messages": [{"text": "box 17 holds 10000, outside -999..9999"}, ...]} for boxes that
// no statement can write.
std::string ListingJson(const ProgramWords& words);

// Grading as veldan-run --check CASES FILE... does it: the case file first, then each
// program in turn (one call each, so that the page can show its progress), then the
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

  // REQUIRES: ReadCases found no fault. Grades the program file `name` of `size` bytes,
  // its `bytes` as read; or, with GradeWords, the program `words` under the name `name`.
  // `case_done` is told of each case as it is done.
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
