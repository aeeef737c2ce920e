#include "runner/options.h"

#include <cstdint>
#include <utility>

#include "base/text.h"
#include "cli/option_parser.h"
#include "runner/numbers.h"

namespace veldan {

std::string RunnerHelp(std::string_view documents) {
  return std::string(R"(Usage: veldan-run [OPTION]... FILE
       veldan-run --check CASES [OPTION]... FILE|FOLDER...
Runs a VELDAN program file without a screen, as Run does after start-up:
from box 00 with PC 0, AC 0 and SP 99, until the machine stops. Each OUT
writes its value on a line of standard output. Each INP takes the next
number from --input, or else from standard input: numbers apart by blanks,
commas or line ends, each in -999..9999, read no further than INP needs. The
stop is told on standard error. SIGTERM, SIGINT or SIGHUP ends a run with
every output so far written.

  --input LIST    the numbers for INP, such as 5,7,-3 (no standard input)
  --max-steps N   stop after N steps (10000000 unless told)
  --trace         write each step on standard error
  --dump FILE     write the memory at the stop to FILE as a program file
                  (never the program file that runs)
  -h, --help      show this text
  --version       show the version

Grading:
  --check CASES   grade each submission against the case file CASES: each
                  program FILE (*.OBJ) or assembler source (*.vas, assembled
                  in memory), and each FOLDER's entries. In a folder, a source
                  and a program file of one name are one submission (the
                  source is graded), and every other entry is listed with why
                  it was skipped. A link is not graded: hand in the file
  --format F      the report: text (unless told), json, csv (a row a case),
                  gradebook (a row a submission), tap, junit, gradescope or
                  prairielearn (results.json of one submission)
  --json, --csv   --format json, --format csv
  --verbose       show every expected and actual output of a failed case
  --case NAME     run only the case NAME; with --trace, show its every step
  --for-students  leave out the inputs and expected values of hidden cases
  --follow-links  grade what a link leads to
  --jobs N        grade on N threads (the cores it may use unless told); the
                  report is the same, byte for byte
Each option is given at most once. Its value follows it as the next argument
or after "=" (--max-steps=500). "--" ends the options; "-" is the file named -.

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
included. With --check: 0 when every case of every submission passed, 1 when
any failed or any submission could not be graded, 2 for a bad command line
or case file.

The text report has a line a case ("FILE: PASS name", "FILE: FAIL name:
difference") and a line a submission that says where it stands right after
its name: PASSED, FAILED, NOT GRADED or SKIPPED. So
  grep -E ': (FAILED|NOT GRADED) '
finds every student without full marks.

A case file has one directive a line; "#" starts a comment:
  case NAME       starts a case, named by the rest of the line
  input N...      numbers for INP, in order
  output N...     the outputs expected, in order (none: no output)
  ac N            the AC expected at the stop (optional)
  box B N         the value expected in box B at the stop (optional)
  stop KIND       halt (unless told), machine, limit, overflow or input
  points N        what the case is worth (1 unless told)
  steps N         the case's step limit, in place of --max-steps
  read-all        the program must read every input of the case
  hint TEXT       shown when the case fails
  hidden          inputs and expected values kept from students
A submission that cannot be read, loaded or assembled is not graded and
fails every case.

A trace line holds the step number, the box and its word, the instruction,
AC and SP after the step, and "box B = V" when the step wrote box B.

Case files, the trace, every report format and the messages: runner.md in
)") + std::string(documents) + R"(; the course platforms' recipes:
course-platforms.md there. See also man veldan-run.
)";
}

namespace {

constexpr OptionSpec kRunnerOptions[] = {
    {"input", '\0', "a list of numbers"},
    {"max-steps", '\0', "a number"},
    {"trace"},
    {"dump", '\0', "a file name"},
    {"check", '\0', "a case file"},
    {"json"},
    {"csv"},
    {"format", '\0', "a format"},
    {"verbose"},
    {"case", '\0', "a case name"},
    {"follow-links"},
    {"for-students"},
    {"jobs", '\0', "a number"},
    {"help", 'h'},
    {"version"},
};

}  // namespace

bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options,
                        std::string& error) {
  CommandLine line;
  bool has_format = false;
  if (!ParseCommandLine(kRunnerOptions, argc, argv, line, error)) {
    error += " (see --help)";
    return false;
  }
  for (const GivenOption& given : line.options) {
    const std::string_view name = given.spec->name;
    const std::string& value = given.value;
    if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else if (name == "trace") {
      options.trace = true;
    } else if (name == "json") {
      options.json = true;
      options.format = ReportFormat::kJson;
    } else if (name == "csv") {
      options.csv = true;
      options.format = ReportFormat::kCsv;
    } else if (name == "verbose") {
      options.report.verbose = true;
    } else if (name == "for-students") {
      options.report.for_students = true;
    } else if (name == "follow-links") {
      options.follow_links = true;
    } else if (name == "case") {
      options.has_case = true;
      options.only_case = value;
    } else if (name == "format") {
      if (!ReportFormatNamed(value, options.format)) {
        error = "--format takes text, json, csv, gradebook, tap, junit, gradescope or "
                "prairielearn, not '" + value + "'";
        return false;
      }
      has_format = true;
    } else if (name == "jobs") {
      int jobs = 0;
      if (!ParseWholeNumber(value, 1, static_cast<int>(kMostJobs), jobs)) {
        error = Join("--jobs needs a whole number from 1 to ", kMostJobs, ", not '", value, '\'');
        return false;
      }
      options.jobs = static_cast<unsigned>(jobs);
    } else if (name == "input") {
      options.has_input = true;
      options.input = value;
    } else if (name == "max-steps") {
      if (!ParseStepLimit(value, options.max_steps)) {
        error = "--max-steps needs a whole number from 1, not '" + value + "'";
        return false;
      }
    } else if (value.empty()) {
      error = Join("--", name, " needs a file name");
      return false;
    } else if (name == "dump") {
      options.dump = value;
    } else {
      options.check = value;
    }
  }
  options.files = std::move(line.operands);

  if (options.help || options.version) return true;
  const bool grading = !options.check.empty();
  if (options.files.empty()) {
    error = grading ? "no program file to grade" : "no program file (see --help)";
    return false;
  }
  if (grading) {
    if (options.json && options.csv) {
      error = "--json and --csv do not go together";
      return false;
    }
    if (has_format && (options.json || options.csv)) {
      error = options.json ? "--format and --json do not go together"
                           : "--format and --csv do not go together";
      return false;
    }
    for (const auto& [set, option] :
         {std::pair{options.has_input, "--input"}, std::pair{!options.dump.empty(), "--dump"}}) {
      if (set) {
        error = std::string("--check takes no ") + option;
        return false;
      }
    }
    if (options.trace && !options.has_case) {
      error = "--trace with --check needs --case: the trace of one case";
      return false;
    }
  } else {
    for (const auto& [set, option] :
         {std::pair{options.json, "--json"}, std::pair{options.csv, "--csv"},
          std::pair{has_format, "--format"}, std::pair{options.report.verbose, "--verbose"},
          std::pair{options.has_case, "--case"}, std::pair{options.follow_links, "--follow-links"},
          std::pair{options.report.for_students, "--for-students"},
          std::pair{options.jobs != 0, "--jobs"}}) {
      if (set) {
        error = std::string(option) + " goes with --check";
        return false;
      }
    }
    if (options.files.size() > 1) {
      error = "one program file to run (--check grades several)";
      return false;
    }
  }
  return true;
}

}  // namespace veldan
