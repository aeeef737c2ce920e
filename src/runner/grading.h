// Grading: each program file run through every case of a case file, and the results as
// text lines or one JSON document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/case_file.h"
#include "runner/program_run.h"

namespace veldan {

struct CaseResult {
  std::string name;
  std::string difference;  // the first difference from the case; "" when it passed
  RunEnd end;

  bool passed() const { return difference.empty(); }
};

// Runs `program` from the start with the case's inputs, at most `max_steps` steps, and
// compares what it did with the case. The first difference is, in this order: an output
// that differs or is one too many, the stop, an output that is missing, the AC, the boxes.
CaseResult RunCase(const ProgramWords& program, const GradingCase& c, std::uint64_t max_steps);

struct FileResult {
  std::string path;
  std::string error;  // why the program file could not be read; "" when it was graded
  std::vector<CaseResult> cases;

  int passed() const;
  int failed() const;
};

// Grades one program file, read from `path`, against `cases`.
FileResult GradeFile(const std::string& path, const std::vector<GradingCase>& cases,
                     std::uint64_t max_steps);

// The text report of one file: "PASS name" or "FAIL name: difference" for each case, then
// "FILE: N passed, M failed"; for a file that could not be read, "FILE: not graded: why".
// Each line ends with a line feed.
std::string FileReport(const FileResult& file);

// The results of all files as one JSON document, ended by a line feed.
std::string GradingJson(const std::string& case_file, const std::vector<FileResult>& files);

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace veldan
