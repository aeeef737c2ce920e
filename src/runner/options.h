// The command line of veldan-run and its help text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  bool json = false;
  bool csv = false;
  std::vector<std::string> files;  // the program files, or with --check folders of them
};

// Reads the command line (argv[0] is the program's name) by the rules of every tool
// (cli/option_parser.h): options anywhere, each at most once, a value as the next
// argument or after "=", "--" ending the options. On a bad command line returns false
// with `error` set to one line, without the program's name.
bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options,
                        std::string& error);

// What --help prints.
extern const std::string_view kRunnerHelp;

}  // namespace veldan
