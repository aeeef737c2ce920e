// veldan-run's command line: the options it reads and the command lines it refuses.
#include "runner/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldan::testing {
namespace {

bool Parse(std::vector<const char*> args, RunnerOptions& options, std::string& error) {
  args.insert(args.begin(), "veldan-run");
  return ParseRunnerOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RunnerOptions, ReadsOptionsAnywhereWithValuesInEitherForm) {
  RunnerOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"--trace", "p.OBJ", "--input", "-3,4", "--max-steps=25", "--dump=out.OBJ"},
                    options, error))
      << error;
  EXPECT_TRUE(options.trace);
  EXPECT_TRUE(options.has_input);
  EXPECT_EQ(options.input, "-3,4");
  EXPECT_EQ(options.max_steps, 25u);
  EXPECT_EQ(options.dump, "out.OBJ");
  EXPECT_EQ(options.files, (std::vector<std::string>{"p.OBJ"}));

  RunnerOptions grading;
  ASSERT_TRUE(Parse({"--check", "c.txt", "--json", "a.OBJ", "--", "--b.OBJ", "-"}, grading, error))
      << error;
  EXPECT_EQ(grading.check, "c.txt");
  EXPECT_TRUE(grading.json);
  EXPECT_EQ(grading.max_steps, kDefaultMaxSteps);
  EXPECT_EQ(grading.files, (std::vector<std::string>{"a.OBJ", "--b.OBJ", "-"}));

  for (const char* option : {"--help", "-h"}) {
    RunnerOptions help;
    EXPECT_TRUE(Parse({"a.OBJ", option, "b.OBJ"}, help, error)) << error;
    EXPECT_TRUE(help.help);
  }
}

TEST(RunnerOptions, RefusesABadCommandLineInOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{}, "no program file (see --help)"},
      {{"--bogus", "p.OBJ"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"p.OBJ", "--input"}, "--input needs a list of numbers (see --help)"},
      {{"--trace=yes", "p.OBJ"}, "--trace takes no value (see --help)"},
      {{"--trace", "p.OBJ", "--trace"}, "--trace is given twice (see --help)"},
      {{"--input=1", "--input", "2", "p.OBJ"}, "--input is given twice (see --help)"},
      {{"--max-steps", "0", "p.OBJ"}, "--max-steps needs a whole number from 1, not '0'"},
      {{"--max-steps", "-5", "p.OBJ"}, "--max-steps needs a whole number from 1, not '-5'"},
      {{"--max-steps", "1e6", "p.OBJ"}, "--max-steps needs a whole number from 1, not '1e6'"},
      {{"--max-steps", "9999999999999999999", "p.OBJ"},
       "--max-steps needs a whole number from 1, not '9999999999999999999'"},
      {{"--dump=", "p.OBJ"}, "--dump needs a file name"},
      {{"--check", "", "p.OBJ"}, "--check needs a file name"},
      {{"a.OBJ", "b.OBJ"}, "one program file to run (--check grades several)"},
      {{"--json", "a.OBJ"}, "--json goes with --check"},
      {{"--csv", "a.OBJ"}, "--csv goes with --check"},
      {{"--check", "c.txt", "--csv", "--json", "a.OBJ"}, "--json and --csv do not go together"},
      {{"--check", "c.txt"}, "no program file to grade"},
      {{"--check", "c.txt", "--input", "5", "a.OBJ"}, "--check takes no --input"},
      {{"--check", "c.txt", "--trace", "a.OBJ"},
       "--trace with --check needs --case: the trace of one case"},
      {{"--check", "c.txt", "--format", "xml", "a.OBJ"},
       "--format takes text, json, csv, gradebook, tap, junit, gradescope or prairielearn, not "
       "'xml'"},
      {{"--check", "c.txt", "--format", "tap", "--csv", "a.OBJ"},
       "--format and --csv do not go together"},
      {{"--check", "c.txt", "--jobs", "0", "a.OBJ"}, "--jobs needs a whole number from 1 to 256, not '0'"},
      {{"--check", "c.txt", "--jobs", "x", "a.OBJ"}, "--jobs needs a whole number from 1 to 256, not 'x'"},
      {{"--verbose", "a.OBJ"}, "--verbose goes with --check"},
      {{"--case", "one", "a.OBJ"}, "--case goes with --check"},
      {{"--jobs", "2", "a.OBJ"}, "--jobs goes with --check"},
      {{"--format", "json", "a.OBJ"}, "--format goes with --check"},
      {{"--check", "c.txt", "--dump", "d.OBJ", "a.OBJ"}, "--check takes no --dump"},
  };
  for (const Case& c : cases) {
    RunnerOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace veldan::testing
