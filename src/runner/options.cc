#include "runner/options.h"

#include <utility>

#include "runner/text.h"

namespace veldan {

const std::string_view kRunnerHelp =
    R"(Usage: veldan-run [OPTION]... FILE
       veldan-run --check CASES [--json] [--max-steps N] FILE...
Runs a VELDAN program file without a screen, as Run does after start-up:
from box 00 with PC 0, AC 0 and SP 99, until the machine stops. Each OUT
writes its value on a line of standard output. Each INP takes the next
number from --input, or else from standard input: numbers apart by blanks,
commas or line ends, each in -999..9999. The stop is told on standard error.

  --input LIST    the numbers for INP, such as 5,7,-3 (no standard input)
  --max-steps N   stop after N steps (10000000 unless told)
  --trace         write each step on standard error
  --dump FILE     write the memory at the stop to FILE as a program file
  --check CASES   grade each program FILE against the case file CASES:
                  PASS or FAIL and the first difference for each case
  --json          with --check: the results as one JSON document
  --help          show this text
  --version       show the version

Exit status of a run, and the stop's line on standard error:
  0  halt: the word 0 at PC          veldan-run: box 16, step 12: halt
  1  any other stop of the machine:
     a word that is no instruction   ...: word 7 is no instruction
     RTS with an empty stack         ...: RTS with an empty stack
     RTS popping a value not a box   ...: RTS to 150, which is no box
     JSR with a full stack           ...: JSR with a full stack
     PC unable to move past box 99   ...: PC cannot move past box 99
  2  a bad command line, or a file that cannot be read or written:
                                     veldan-run: p.OBJ: Input past end of file
  3  the step limit                  ...: stopped by the step limit
  4  the input ran out               ...: out of input
     an input that is not a number   ...: input 'abc' is not a number in
                                          -999..9999
  5  overflow: a sum, difference or increment outside -32768..32767, with
     the simulator's line: ...: Overflow in line No line number in module
     VELDAN   at address 0003:0010
Here "..." is "veldan-run: box B, step N": B is the box where PC stands (for
an overflow, the box of its instruction), N the steps taken, the last one
included. With --check: 0 when every case of every file passed, 1 when any
failed, 2 for a bad command line or a file that cannot be read.

A trace line holds the step number, the box and its word, the instruction,
AC and SP after the step, and "box B = V" when the step wrote box B.

Case files, the trace and the messages: docs/runner.md.
)";

namespace {

// Reads N for --max-steps: decimal digits only, at least 1.
bool ParseStepLimit(std::string_view text, std::uint64_t& limit) {
  if (text.empty() || text.size() > 18) return false;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0) return false;
  limit = n;
  return true;
}

}  // namespace

bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options,
                        std::string& error) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const bool takes_value =
        name == "--input" || name == "--max-steps" || name == "--dump" || name == "--check";
    const bool takes_none = name == "--trace" || name == "--json" || name == "--help" ||
                            name == "--version";
    if (!takes_value && !takes_none) {
      error = Join("unknown option '", name, "' (see --help)");
      return false;
    }
    std::string value;
    if (takes_none) {
      if (equals != std::string_view::npos) {
        error = std::string(name) + " takes no value";
        return false;
      }
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = std::string(name) + " needs a value";
      return false;
    }

    if (name == "--help") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--trace") {
      options.trace = true;
    } else if (name == "--json") {
      options.json = true;
    } else if (name == "--input") {
      options.has_input = true;
      options.input = value;
    } else if (name == "--max-steps") {
      if (!ParseStepLimit(value, options.max_steps)) {
        error = "--max-steps needs a whole number from 1, not '" + value + "'";
        return false;
      }
    } else if (value.empty()) {
      error = std::string(name) + " needs a file name";
      return false;
    } else if (name == "--dump") {
      options.dump = value;
    } else {
      options.check = value;
    }
  }

  if (options.help || options.version) return true;
  const bool grading = !options.check.empty();
  if (options.files.empty()) {
    error = grading ? "no program file to grade" : "no program file (see --help)";
    return false;
  }
  if (grading) {
    for (const auto& [set, option] : {std::pair{options.has_input, "--input"},
                                      std::pair{options.trace, "--trace"},
                                      std::pair{!options.dump.empty(), "--dump"}}) {
      if (set) {
        error = std::string("--check takes no ") + option;
        return false;
      }
    }
  } else {
    if (options.json) {
      error = "--json goes with --check";
      return false;
    }
    if (options.files.size() > 1) {
      error = "one program file to run (--check grades several)";
      return false;
    }
  }
  return true;
}

}  // namespace veldan
