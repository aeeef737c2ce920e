// The grading library for a course: the case directives for feedback (read-all, hint,
// hidden), what a verbose report shows, and names kept apart in the formats that other
// programs read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/program_format.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "support/runner_support.h"

namespace veldan::testing {
namespace {

using namespace std::string_literals;

std::vector<GradingCase> Parse(std::string_view text) {
  std::vector<GradingCase> cases;
  EXPECT_TRUE(ParseCaseFile(text, cases).empty()) << text;
  return cases;
}

// ---- Case directives --------------------------------------------------------------------

TEST(CourseCases, ReadAllHintAndHiddenAreReadAndKeptThroughTheText) {
  const std::vector<GradingCase> cases =
      Parse("case stops at zero\ninput 4 0 99\noutput 4\nread-all\n"
            "hint read until the zero  \nhidden\ncase plain\n");
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_TRUE(cases[0].read_all);
  EXPECT_TRUE(cases[0].hidden);
  EXPECT_EQ(cases[0].hint, "read until the zero");
  EXPECT_FALSE(cases[1].read_all || cases[1].hidden || !cases[1].hint.empty());
  const std::vector<GradingCase> again = Parse(CaseFileText(cases));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[0].SameAs(cases[0]));

  std::vector<GradingCase> bad;
  const std::vector<Diagnostic> faults = ParseCaseFile(
      "case a\nread-all now\nhidden\nhidden\nhint\nhint one\nhint two\n", bad);
  std::vector<std::string> messages;
  for (const Diagnostic& fault : faults) {
    messages.push_back(std::to_string(fault.line) + ": " + fault.message);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"2: read-all takes nothing after it",
                                                "4: a second hidden in case 'a'",
                                                "5: hint without a text",
                                                "7: a second hint in case 'a'"}));
}

TEST(CourseCases, ReadAllFailsAProgramThatLeavesInputUnread) {
  // Reads one number, outputs it and halts: it never reads the zero.
  const ProgramWords reads_one = Program({{0, 110}, {1, 210}, {2, 0}});
  std::vector<GradingCase> cases = Parse("case reads all\ninput 4 0\noutput 4\nread-all\n");
  EXPECT_EQ(RunCase(reads_one, cases[0], 100).difference, "read 1 of 2 inputs, expected all");
  cases[0].read_all = false;
  EXPECT_TRUE(RunCase(reads_one, cases[0], 100).passed());
  // A program that reads on past the end runs out of input: another stop than a halt.
  cases[0].read_all = true;
  EXPECT_EQ(RunCase(Program(kWrongSumBoxes), cases[0], 100).difference, "out of input at box 0");
  EXPECT_TRUE(RunCase(Program(kSumBoxes), cases[0], 100).passed());
}

TEST(CourseCases, HiddenCasesAreMarkedForTheTeacherAndKeptFromStudents) {
  const std::vector<GradingCase> cases =
      Parse("case open\ninput 5 0\noutput 5\nhint add them all\n"
            "case secret\ninput 7 8 0\noutput 15\nhidden\nhint keep the sum in box 31\n");
  const std::vector<FileResult> files = {GradeProgram("bob.OBJ", ProgramText(Program(kWrongSumBoxes)),
                                                      cases, 1000)};
  const std::string teacher = GradingReport(ReportFormat::kText, "c", files, {.verbose = true});
  EXPECT_EQ(teacher,
            "bob.OBJ: FAIL open: out of input at box 0\n"
            "bob.OBJ:   input: 5 0\n"
            "bob.OBJ:   expected output: 5\n"
            "bob.OBJ:   actual output: none\n"
            "bob.OBJ:   hint: add them all\n"
            "bob.OBJ: FAIL secret (hidden): out of input at box 0\n"
            "bob.OBJ:   input: 7 8 0\n"
            "bob.OBJ:   expected output: 15\n"
            "bob.OBJ:   actual output: none\n"
            "bob.OBJ:   hint: keep the sum in box 31\n"
            "bob.OBJ: FAILED 0 passed, 2 failed, 0 of 2 points\n"
            "1 submission: 0 passed every case, 1 failed some, 0 not graded, 0 skipped\n");
  const std::string students =
      GradingReport(ReportFormat::kText, "c", files, {.verbose = true, .for_students = true});
  EXPECT_NE(students.find("bob.OBJ: FAIL secret (hidden): a hidden case\n"
                          "bob.OBJ:   hint: keep the sum in box 31\n"),
            std::string::npos)
      << students;
  // Nothing of the hidden case's inputs or expected values, in any format for students.
  for (ReportFormat format : {ReportFormat::kText, ReportFormat::kJunit, ReportFormat::kTap,
                              ReportFormat::kGradescope, ReportFormat::kPrairieLearn}) {
    const std::string report =
        GradingReport(format, "c", files, {.verbose = true, .for_students = true});
    EXPECT_EQ(report.find("7 8 0"), std::string::npos) << report;
    EXPECT_EQ(report.find("15"), std::string::npos) << report;
  }
}

TEST(CourseCases, VerboseShowsTheFirstFiftyOfEachAndHowManyInAll) {
  // OUT 10 and JMP 00: 4 for ever, until the step limit.
  const ProgramWords chatter = Program({{0, 210}, {1, 700}, {10, 4}});
  std::vector<GradingCase> cases = Parse("case quiet\nstop limit\nsteps 200\n");
  const std::string report = FileReport(GradeWords("c.OBJ", chatter, cases, 1000),
                                        {.verbose = true});
  std::string fifty;
  for (int k = 0; k < 50; ++k) fifty += "4 ";
  EXPECT_NE(report.find("c.OBJ:   actual output: " + fifty + "... (100 in all)\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("c.OBJ:   expected output: none\n"), std::string::npos) << report;
}

// ---- Names in the formats that programs read ---------------------------------------------

TEST(CourseReports, NamesThatDifferInAnyByteStayApartInJson) {
  const std::vector<GradingCase> cases = Parse(kSumCases3);
  const std::string words = ProgramText(Program(kSumBoxes));
  const std::vector<FileResult> files = {
      GradeProgram("a\xff.OBJ", words, cases, 1000), GradeProgram("a\xfe.OBJ", words, cases, 1000),
      GradeProgram("a\\xFF.OBJ", words, cases, 1000),  // the four characters \xFF
      GradeProgram("a\xef\xbf\xbd.OBJ", words, cases, 1000)};  // U+FFFD itself
  const nlohmann::json root = nlohmann::json::parse(
      GradingReport(ReportFormat::kJson, "c", files), nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(root.is_discarded());
  std::set<std::string> names;
  for (const nlohmann::json& file : root["files"]) names.insert(file["file"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"a\\xFF.OBJ", "a\\xFE.OBJ", "a\\\\xFF.OBJ",
                                          "a\xef\xbf\xbd.OBJ"}));
}

}  // namespace
}  // namespace veldan::testing
