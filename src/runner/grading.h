// Grading: each program run through every case of a case file, and the report of the
// results as text, JSON or CSV. Works on bytes already read and gives text, with no file
// or stream of its own, so that every host (veldan-run, the page) grades alike and
// prints the very same report:
//
//   ParseCaseFile (case_file.h)             the cases, or the faults of the case file
//   GradeProgram / GradeWords / NotGraded   one FileResult a program file
//   GradingReport(format, ...)              the whole report; FileReport and
//                                           GradingSummary are its text a file at a time
//   GradingStatus                           veldan-run's exit status for the results
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/case_file.h"
#include "runner/program_run.h"

namespace veldan {

// The most outputs of a case that a result keeps (CaseResult::outputs).
inline constexpr std::size_t kKeptOutputs = 1000;

struct CaseResult {
  std::string name;
  std::string difference;  // the first difference from the case; "" when it passed
  RunEnd end;
  int points = 1;              // what the case is worth
  std::vector<Word> outputs;   // what the program wrote, the first kKeptOutputs of it

  bool passed() const { return difference.empty(); }
};

// Runs `program` from the start with the case's inputs, at most the case's steps or else
// `max_steps` steps, and compares what it did with the case. The first difference is, in
// this order: an output that differs or is one too many, the stop, an output that is
// missing, the AC, the boxes.
CaseResult RunCase(const ProgramWords& program, const GradingCase& c, std::uint64_t max_steps);

struct FileResult {
  std::string name;   // the program file, as given
  std::string error;  // why it was not graded ("File not found", ...); "" when it was
  std::string hint;   // a plain cause of `error` (PastEndHint), or ""
  std::vector<CaseResult> cases;  // empty when not graded
  int case_count = 0;             // the cases of the case file, graded or not
  std::int64_t points_possible = 0;

  bool graded() const { return error.empty(); }
  // A file not graded counts as failing every case.
  int passed() const;
  int failed() const { return case_count - passed(); }
  std::int64_t points() const;  // of the cases passed
};

// Called after each case a grading has run, with its result, so that a host can show
// the progress of a long grading; may be empty.
using CaseDone = std::function<void(const CaseResult&)>;

// Grades the program file `name` whose bytes are `bytes` against `cases`: not graded
// when the bytes are no program that Load would take (ReadProgramBytes), with its
// message and, for "Input past end of file", a hint.
FileResult GradeProgram(std::string name, std::string_view bytes,
                        const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                        const CaseDone& case_done = {});

// Grades the program `words` (the boxes as they stand, say) under the name `name`.
FileResult GradeWords(std::string name, const ProgramWords& words,
                      const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                      const CaseDone& case_done = {});

// The result of a program file that could not be graded, such as one that could not be
// read: `error` says why, as one line.
FileResult NotGraded(std::string name, std::string error, const std::vector<GradingCase>& cases);

// The text report of one file, each line naming the file and ending with a line feed:
// "FILE: PASS name" or "FILE: FAIL name: difference" for each case, or, for a file not
// graded, "FILE: not graded: why"; then "FILE: N passed, M failed, P of T points". Text
// from outside (names, input in a difference) is shown as ShownText shows it.
std::string FileReport(const FileResult& file);

// The line after the last file's report: "N files: A passed every case, B failed some,
// C not graded", ended by a line feed.
std::string GradingSummary(const std::vector<FileResult>& files);

enum class ReportFormat { kText, kJson, kCsv };

// The whole report of grading `files` against the case file named `case_file`:
//   kText  each FileReport, then GradingSummary;
//   kJson  one JSON document, ended by a line feed (docs/runner.md lists its fields);
//   kCsv   "file,case,passed,points,difference" and a row a file and case (a row a file,
//          its case empty, for a file not graded), as RFC 4180 has it: CR LF line ends,
//          fields with a comma, a quote or a line end in quotes. Text as ShownText shows it.
std::string GradingReport(ReportFormat format, std::string_view case_file,
                          const std::vector<FileResult>& files);

// veldan-run's exit status for the results: 0 when every case of every file passed, 1
// when any failed or any file was not graded.
int GradingStatus(const std::vector<FileResult>& files);

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace veldan
