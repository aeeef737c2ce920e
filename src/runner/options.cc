#include "runner/options.h"

#include <array>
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
every output so far written, or a grading with the submissions graded so far
reported and the report saying where it stopped.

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
With --check, an option that also names a file here is refused: put "--"
before the files a shell's "*" names, as in
  veldan-run --check sum.cases --format gradebook -- lab1/*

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

// Which command lines an option belongs to.
enum class Use {
  kAny,
  kRunning,  // a plain run's: "--check takes no --input"
  kGrading,  // --check's: "--json goes with --check"
};

// An option of veldan-run: what the parser reads, and what it sets. Every option is one
// entry of kOptions.
struct RunnerOption {
  OptionSpec spec;
  Use use;
  // Sets what the option given with `value` ("" for an option that takes none) says; false
  // when the value is no good, with `why` set to what follows the option's name in the
  // message ("needs a file name").
  bool (*take)(RunnerOptions& options, const std::string& value, std::string& why);
};

// An option whose value is a file name, which may not be "".
template <std::string RunnerOptions::*kName>
bool TakeFileName(RunnerOptions& options, const std::string& value, std::string& why) {
  if (value.empty()) {
    why = "needs a file name";
    return false;
  }
  options.*kName = value;
  return true;
}

constexpr RunnerOption kOptions[] = {
    {{"input", '\0', "a list of numbers"}, Use::kRunning,
     [](RunnerOptions& o, const std::string& value, std::string&) {
       o.has_input = true;
       o.input = value;
       return true;
     }},
    {{"max-steps", '\0', "a number"}, Use::kAny,
     [](RunnerOptions& o, const std::string& value, std::string& why) {
       if (ParseStepLimit(value, o.max_steps)) return true;
       why = "needs a whole number from 1, not '" + value + "'";
       return false;
     }},
    {{"trace"}, Use::kAny,
     [](RunnerOptions& o, const std::string&, std::string&) { return o.trace = true; }},
    {{"dump", '\0', "a file name"}, Use::kRunning, TakeFileName<&RunnerOptions::dump>},
    {{"check", '\0', "a case file"}, Use::kAny, TakeFileName<&RunnerOptions::check>},
    {{"json"}, Use::kGrading,
     [](RunnerOptions& o, const std::string&, std::string&) {
       o.format = ReportFormat::kJson;
       return o.json = true;
     }},
    {{"csv"}, Use::kGrading,
     [](RunnerOptions& o, const std::string&, std::string&) {
       o.format = ReportFormat::kCsv;
       return o.csv = true;
     }},
    {{"format", '\0', "a format"}, Use::kGrading,
     [](RunnerOptions& o, const std::string& value, std::string& why) {
       if (ReportFormatNamed(value, o.format)) return true;
       why = Join("takes ", ReportFormatNames(), ", not '", value, '\'');
       return false;
     }},
    {{"verbose"}, Use::kGrading,
     [](RunnerOptions& o, const std::string&, std::string&) { return o.report.verbose = true; }},
    {{"case", '\0', "a case name"}, Use::kGrading,
     [](RunnerOptions& o, const std::string& value, std::string&) {
       o.only_case = value;
       return o.has_case = true;
     }},
    {{"follow-links"}, Use::kGrading,
     [](RunnerOptions& o, const std::string&, std::string&) { return o.follow_links = true; }},
    {{"for-students"}, Use::kGrading,
     [](RunnerOptions& o, const std::string&, std::string&) {
       return o.report.for_students = true;
     }},
    {{"jobs", '\0', "a number"}, Use::kGrading,
     [](RunnerOptions& o, const std::string& value, std::string& why) {
       int jobs = 0;
       if (!ParseWholeNumber(value, 1, static_cast<int>(kMostJobs), jobs)) {
         why = Join("needs a whole number from 1 to ", kMostJobs, ", not '", value, '\'');
         return false;
       }
       o.jobs = static_cast<unsigned>(jobs);
       return true;
     }},
    {{"help", 'h'}, Use::kAny,
     [](RunnerOptions& o, const std::string&, std::string&) { return o.help = true; }},
    {{"version"}, Use::kAny,
     [](RunnerOptions& o, const std::string&, std::string&) { return o.version = true; }},
};

// What the parser reads: the options' specs, in the order of kOptions.
constexpr auto kSpecs = [] {
  std::array<OptionSpec, std::size(kOptions)> specs{};
  for (std::size_t k = 0; k < specs.size(); ++k) specs[k] = kOptions[k].spec;
  return specs;
}();

// The option of kOptions whose spec is `spec`, one of kSpecs.
const RunnerOption& OptionOf(const OptionSpec* spec) {
  return kOptions[static_cast<std::size_t>(spec - kSpecs.data())];
}

// Why the options given do not go together, or "".
std::string Mismatch(const RunnerOptions& options, const CommandLine& line) {
  const bool grading = !options.check.empty();
  if (options.files.empty()) {
    return grading ? "no program file to grade" : "no program file (see --help)";
  }
  if (grading && options.json && options.csv) return "--json and --csv do not go together";
  if (grading && line.Has("format") && (options.json || options.csv)) {
    return options.json ? "--format and --json do not go together"
                        : "--format and --csv do not go together";
  }
  for (const RunnerOption& option : kOptions) {
    if (!line.Has(option.spec.name)) continue;
    if (grading && option.use == Use::kRunning) {
      return Join("--check takes no --", option.spec.name);
    }
    if (!grading && option.use == Use::kGrading) {
      return Join("--", option.spec.name, " goes with --check");
    }
  }
  if (grading && options.trace && !options.has_case) {
    return "--trace with --check needs --case: the trace of one case";
  }
  if (!grading && options.files.size() > 1) {
    return "one program file to run (--check grades several)";
  }
  return "";
}

}  // namespace

bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options,
                        std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(kSpecs, argc, argv, line, error)) {
    error += " (see --help)";
    return false;
  }
  for (const GivenOption& given : line.options) {
    if (std::string why; !OptionOf(given.spec).take(options, given.value, why)) {
      error = Join("--", given.spec->name, ' ', why);
      return false;
    }
  }
  options.files = std::move(line.operands);
  for (std::size_t k = 0; k < line.options.size() && !line.options_ended; ++k) {
    // Two options of one argument ("-ab") are one argument.
    if (k == 0 || line.options[k].argument != line.options[k - 1].argument) {
      options.option_arguments.emplace_back(argv[line.options[k].argument]);
    }
  }
  if (options.help || options.version) return true;
  error = Mismatch(options, line);
  return error.empty();
}

}  // namespace veldan
