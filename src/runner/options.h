// The command line of veldan-run and its help text. Each option is one entry of the table
// in options.cc (kOptions): its spec for the parser, the command lines it belongs to (a
// plain run's, --check's or both) and what it sets in RunnerOptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/grading.h"
#include "runner/program_run.h"

namespace veldan {

struct RunnerOptions {
  bool help = false;
  bool version = false;
  bool has_input = false;
  std::string input;  // --input: the numbers for INP
  std::uint64_t max_steps = kDefaultMaxSteps;
  bool trace = false;
  std::string dump;   // --dump: where the final memory goes; "" for nowhere
  std::string check;  // --check: the case file; "" when not grading
  bool json = false;  // --json: --format json
  bool csv = false;   // --csv: --format csv
  ReportFormat format = ReportFormat::kText;  // --format, --json or --csv
  ReportOptions report;        // --verbose, --for-students
  std::string only_case;       // --case: the one case to run; "" for all
  bool has_case = false;
  bool follow_links = false;   // --follow-links: grade what a link leads to
  unsigned jobs = 0;           // --jobs: threads that grade; 0 for the cores we may use
  // The program files, or with --check the submissions and folders of them.
  std::vector<std::string> files;
  // The arguments read as options, as written, when no "--" ended the options: with
  // --check, one that also names a file or folder is refused (a shell's "*" puts a file
  // named "--follow-links" among the options).
  std::vector<std::string> option_arguments;
};

// The most threads --jobs takes.
inline constexpr unsigned kMostJobs = 256;

// Reads the command line (argv[0] is the program's name) by the rules of every tool
// (cli/option_parser.h): options anywhere, each at most once, a value as the next
// argument or after "=", "--" ending the options. On a bad command line returns false
// with `error` set to one line, without the program's name.
bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options,
                        std::string& error);

// What --help prints, naming `documents`, the folder of the documents.
std::string RunnerHelp(std::string_view documents);

}  // namespace veldan
