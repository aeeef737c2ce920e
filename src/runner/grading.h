// Grading: each submission (a program file, or an assembler source assembled in memory)
// run through every case of a case file, and the report of the results in the formats
// that people and other programs read. Works on bytes already read and gives text, with
// no file or stream of its own, so that every host (veldan-run, the page) grades alike
// and prints the very same report:
//
//   ParseCaseFile (case_file.h)             the cases, or the faults of the case file
//   GradeSubmission / GradeProgram /        one FileResult a submission
//   GradeSource / GradeWords / NotGraded /
//   Skipped
//   GradingReport(format, ...)              the whole report; Report gives it piece by
//                                           piece, a submission's part as soon as it is
//                                           graded, keeping only counts
//   GradingStatus                           veldan-run's exit status for the results
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/escaped_text.h"
#include "runner/case_file.h"
#include "runner/program_run.h"

namespace veldan {

// The most outputs of a case that a result keeps (CaseResult::outputs), and the most of
// a case's inputs and expected outputs that it copies for the reports.
inline constexpr std::size_t kKeptOutputs = 1000;

// The most outputs, inputs and expected outputs of a failed case that a verbose report
// lists, each.
inline constexpr std::size_t kVerboseValues = 50;

// The most errors of a source that does not assemble that a report lists.
inline constexpr std::size_t kListedSourceErrors = 5;

struct CaseResult {
  std::string name;
  std::string difference;  // the first difference from the case; "" when it passed
  RunEnd end;
  int points = 1;              // what the case is worth
  std::vector<Word> outputs;   // what the program wrote, the first kKeptOutputs of it
  std::size_t output_count = 0;  // every output it wrote
  std::size_t inputs_read = 0;   // the inputs it took
  // Of the case, for the reports: its inputs and expected outputs (the first
  // kKeptOutputs of each, and how many in all), its hint, and whether it is hidden.
  std::vector<Word> inputs;
  std::size_t input_count = 0;
  std::vector<Word> expected;
  std::size_t expected_count = 0;
  std::string hint;
  bool hidden = false;

  bool passed() const { return difference.empty(); }
};

// Runs `program` from the start with the case's inputs, at most the case's steps or else
// `max_steps` steps, and compares what it did with the case. The first difference is, in
// this order: an output that differs or is one too many, the stop, an output that is
// missing, an input not read (read-all), the AC, the boxes. With `trace` (not null) each
// step is written to it. When `stop` (not null) becomes true, from another thread, the
// run ends within kCheckpointSteps steps, and the result is not one to report.
CaseResult RunCase(const ProgramWords& program, const GradingCase& c, std::uint64_t max_steps,
                   std::FILE* trace = nullptr, const std::atomic<bool>* stop = nullptr);

// Where a submission stands.
enum class SubmissionStatus {
  kGraded,     // its cases were run
  kNotGraded,  // a submission that could not be graded: it fails every case
  kSkipped,    // an entry of a folder that is no submission (a folder, a text file...)
};

// The word of each status in the gradebook and JSON: "graded", "not graded", "skipped".
std::string_view SubmissionStatusName(SubmissionStatus status);

struct FileResult {
  std::string name;   // the submission, as given or found in a folder
  std::string error;  // why it was not graded or was skipped; "" when it was graded
  std::string hint;   // a plain cause of `error` (PastEndHint), or ""
  // Lines that say more of `error`, each naming the file: the first errors of a source
  // that does not assemble ("add.vas:3:9: error: unknown mnemonic 'LDB'").
  std::vector<std::string> details;
  bool skipped = false;           // an entry that is no submission (Skipped)
  std::vector<CaseResult> cases;  // empty when not graded
  int case_count = 0;             // the cases of the case file, graded or not; 0 when skipped
  std::int64_t points_possible = 0;

  SubmissionStatus status() const;
  bool graded() const { return error.empty(); }
  // A submission not graded counts as failing every case.
  int passed() const;
  int failed() const { return case_count - passed(); }
  std::int64_t points() const;  // of the cases passed
};

// The student of a submission: its name without the folders before it and without its
// extension ("lab/alice.vas" gives "alice"); a name that is all extension (".OBJ") stays.
std::string StudentName(std::string_view path);

// What a file is handed in as, by the extension of its name.
enum class SubmissionKind {
  kProgram,  // a program file, read as Load reads it
  kSource,   // an assembler source (*.vas, in any case), assembled in memory
};
SubmissionKind SubmissionKindOf(std::string_view name);
// Whether `name` ends in ".vas" or ".OBJ", in any case: one a folder's grading takes.
bool IsSubmissionName(std::string_view name);

// Called after each case a grading has run, with its result, so that a host can show
// the progress of a long grading (the page does); may be empty.
using CaseDone = std::function<void(const CaseResult&)>;

// Grades the submission `name` whose bytes are `bytes` as its kind (SubmissionKindOf).
// Each of the grading functions below takes a `stop` as RunCase does: once it is true,
// the grading ends before its next case, and what it gives is not to be reported.
FileResult GradeSubmission(std::string name, std::string_view bytes,
                           const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                           std::FILE* trace = nullptr, const CaseDone& case_done = {},
                           const std::atomic<bool>* stop = nullptr);

// Grades the program file `name` whose bytes are `bytes` against `cases`. Not graded
// when the bytes are no program: UTF-16 text, a file without a digit in it, or one that
// Load would not take (ReadProgramBytes), with its message and, for "Input past end of
// file", a hint.
FileResult GradeProgram(std::string name, std::string_view bytes,
                        const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                        std::FILE* trace = nullptr, const CaseDone& case_done = {},
                        const std::atomic<bool>* stop = nullptr);

// Grades the assembler source `name` whose text is `source`: assembled as veldan-asm
// does it, then graded as its program; not graded when it does not assemble, with its
// first errors (kListedSourceErrors) as `details`.
FileResult GradeSource(std::string name, std::string_view source,
                       const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                       std::FILE* trace = nullptr, const CaseDone& case_done = {},
                       const std::atomic<bool>* stop = nullptr);

// Grades the program `words` (the boxes as they stand, say) under the name `name`. With
// `trace`, each case's steps are written to it after a line "NAME: case CASE".
FileResult GradeWords(std::string name, const ProgramWords& words,
                      const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                      std::FILE* trace = nullptr, const CaseDone& case_done = {},
                      const std::atomic<bool>* stop = nullptr);

// The result of a submission that could not be graded, such as one that could not be
// read: `error` says why, as one line.
FileResult NotGraded(std::string name, std::string error, const std::vector<GradingCase>& cases);

// An entry of a folder that is no submission, and why: "a folder", "a hidden file", ...
FileResult Skipped(std::string name, std::string why);

// How a report shows what it shows.
struct ReportOptions {
  // Every expected and actual output of a failed case, and its inputs (the first
  // kVerboseValues of each), where a report shows text.
  bool verbose = false;
  // The report is for students: the inputs, expected values and differences of hidden
  // cases are left out (only that they passed or failed, and their hints).
  bool for_students = false;
};

enum class ReportFormat {
  kText,          // a line a case, a line a submission, a line over all
  kJson,          // one JSON document of every result
  kCsv,           // a row a submission and case
  kGradebook,     // a row a submission
  kTap,           // TAP version 13, a test a submission and case
  kJunit,         // JUnit XML, a testsuite a submission
  kGradescope,    // Gradescope's results.json, of one submission
  kPrairieLearn,  // PrairieLearn's results.json, of one submission
};

// The format named `name` as --format names it ("text", "json", "csv", "gradebook",
// "tap", "junit", "gradescope", "prairielearn"); false for any other name.
bool ReportFormatNamed(std::string_view name, ReportFormat& format);

// The names of the formats, as a message lists them: "text, json, ... or prairielearn".
std::string ReportFormatNames();

// Whether a report of `format` is of one submission (Gradescope, PrairieLearn).
bool ReportOfOneSubmission(ReportFormat format);

// What a report counts of the results given to it.
struct GradingCounts {
  std::size_t submissions = 0;  // graded or not, entries skipped left out
  std::size_t whole = 0;        // graded, every case passed
  std::size_t some = 0;         // graded, some case failed
  std::size_t not_graded = 0;
  std::size_t skipped = 0;
  std::int64_t cases_passed = 0;
  std::int64_t cases_failed = 0;      // the cases of submissions not graded too
  std::int64_t cases_not_graded = 0;  // the cases of submissions not graded
  bool failing = false;           // some case failed, or a submission was not graded

  void Add(const FileResult& file);
};

// A report, piece by piece, as grading goes on: Start; then Submission for each result in
// order, whose part is written as soon as it is graded; then Finish. A result may be
// dropped once Submission has taken it: the report keeps only what its end needs, counts
// (and for a report of one submission, that submission). The pieces joined, in the order
// Start, Opening, the parts, Finish, are GradingReport.
class Report {
 public:
  Report(ReportFormat format, std::string case_file, ReportOptions options = {});

  // What comes first.
  std::string Start() const;
  // The part of `file`, the next result in order ("" for a report of one submission, which
  // Finish gives whole).
  std::string Submission(const FileResult& file);
  // Whether the report opens with counts over all, which only its end knows (JUnit): its
  // parts then go after Opening(), so that a host holds them (in a file, say) until the
  // end.
  bool OpensWithCounts() const { return format_ == ReportFormat::kJunit; }
  // What comes before the parts of a report that OpensWithCounts(); "" for the others.
  std::string Opening() const;
  // Tells that the grading stopped before every result was given to Submission, of
  // `submissions` in all (entries skipped left out): the report's end says so where its
  // format can ("interrupted after K of N submissions"), and a report of one submission is
  // empty.
  void Interrupt(std::size_t submissions) { interrupted_of_ = submissions; }
  // What comes last.
  std::string Finish() const;
  // veldan-run's exit status for the results given (GradingStatus).
  int Status() const { return counts_.failing ? 1 : 0; }

 private:
  std::string OneSubmissionReport() const;

  ReportFormat format_;
  std::string case_file_;
  ReportOptions options_;
  GradingCounts counts_;
  std::optional<std::size_t> interrupted_of_;  // Interrupt's count of submissions
  int tap_tests_ = 0;  // TAP: the tests numbered so far
  // A report of one submission: the first result not skipped, the names of all such (a
  // second is a fault of the submission) and the lines of the entries skipped.
  std::optional<FileResult> one_;
  std::vector<std::string> submission_names_;
  std::vector<std::string> skipped_lines_;
};

// The text report of one submission, each line naming the file and ending with a line
// feed: "FILE: PASS name" or "FILE: FAIL name: difference" for each case (and "FILE:
// hint: ..." after a failure with a hint), or, for a submission not graded, "FILE: not
// graded: why" and its details; then "FILE: PASSED|FAILED|NOT GRADED N passed, M failed,
// P of T points", or for an entry skipped "FILE: SKIPPED why". Text from outside (names,
// input in a difference) is shown as ShownText shows it.
std::string FileReport(const FileResult& file, const ReportOptions& options = {});

// The line after the last file's report: "N submissions: A passed every case, B failed
// some, C not graded, D skipped", ended by a line feed.
std::string GradingSummary(const std::vector<FileResult>& files);

// The whole report of grading `files` against the case file named `case_file`
// (docs/runner.md shows each format).
std::string GradingReport(ReportFormat format, std::string_view case_file,
                          const std::vector<FileResult>& files, const ReportOptions& options = {});

// veldan-run's exit status for the results: 0 when every case of every submission
// passed, 1 when any failed or any submission was not graded. Entries skipped count for
// nothing.
int GradingStatus(const std::vector<FileResult>& files);

}  // namespace veldan
