// The grading library for a course: the case directives for feedback (read-all, hint,
// hidden), exercises (a title, a text and a starting source before the cases), what a
// verbose report shows, and names kept apart in the formats that other programs read.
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

// ---- Exercises -----------------------------------------------------------------------------

TEST(Exercises, TitleTextAndSourceComeBeforeTheCasesAndBlocksAreTakenAsTheyAre) {
  const std::string file =
      "# week 3\n"
      "title Sum until zero   # the title\n"
      "text <<END\n"
      "Read numbers until a 0, then output their sum.\n"
      "\n"
      "  Use LDA #0 first; # is no comment here.\n"
      "END\n"
      "source <<GO-ON\r\n"
      "; start here\r\n"
      "loop:   INP n\r\n"
      "END\r\n"
      "  GO-ON  \r\n"
      "case a lone zero\ninput 0\noutput 0\n"
      "case hidden one\ninput 2 0\noutput 2\nhidden\n";
  Exercise exercise;
  ASSERT_TRUE(ParseExercise(file, exercise).empty());
  EXPECT_EQ(exercise.about.title, "Sum until zero");
  EXPECT_EQ(exercise.about.text,
            "Read numbers until a 0, then output their sum.\n\n  Use LDA #0 first; # is no "
            "comment here.");
  EXPECT_EQ(exercise.about.source, "; start here\nloop:   INP n\nEND\n");
  ASSERT_EQ(exercise.cases.size(), 2u);
  EXPECT_EQ(exercise.cases[0].line, 13);
  EXPECT_TRUE(exercise.cases[1].hidden);

  // The same file is a case file as any other: its cases and nothing else.
  std::vector<GradingCase> cases;
  ASSERT_TRUE(ParseCaseFile(file, cases).empty());
  EXPECT_EQ(cases.size(), 2u);

  // Written back (a block's mark chosen apart from its lines), it reads the same.
  Exercise again;
  const std::string written = ExerciseFileText(exercise);
  ASSERT_TRUE(ParseExercise(written, again).empty()) << written;
  EXPECT_EQ(again.about, exercise.about) << written;
  ASSERT_EQ(again.cases.size(), 2u);
  EXPECT_TRUE(again.cases[1].SameAs(exercise.cases[1]));

  // One-line forms; a plain case file has no exercise.
  Exercise short_form;
  ASSERT_TRUE(ParseExercise("text Add two numbers.\nsource INP 9\ncase a\n", short_form).empty());
  EXPECT_EQ(short_form.about, (ExerciseText{"", "Add two numbers.", "INP 9\n"}));
  Exercise plain;
  ASSERT_TRUE(ParseExercise(kSumCases3, plain).empty());
  EXPECT_TRUE(plain.about.empty());
}

TEST(Exercises, FaultsOfTheExercisesPartsHaveTheirLines) {
  struct Case {
    std::string text;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"title\ncase a\n", {"1: title without a text"}},
      {"title A\ntitle B\ncase a\n", {"2: a second title"}},
      {"text\ncase a\n", {"1: text takes a line, or <<WORD and the lines up to WORD"}},
      {"case a\ntitle A\n", {"2: title belongs before the first case"}},
      // A block after a case is read through, so that its lines are no directives.
      {"case a\nsource <<END\nfoo\nEND\ninput x\n",
       {"2: source belongs before the first case", "5: 'x' is not a number"}},
      {"text <<\ncase a\n", {"1: text <<: a word of letters, digits, _ or - follows <<"}},
      {"text <<E N D\ncase a\n", {"1: text <<: a word of letters, digits, _ or - follows <<"}},
      {"text <<END\ncase a\n", {"1: no line 'END' ends the text begun here"}},
      // Faults in line order, the block's end missing and a fault of a line inside it.
      {"text <<END\nx\ry\n",
       {"1: no line 'END' ends the text begun here",
        "2: a CR inside the line; lines end in LF or CR LF"}},
      {"source <<END\nINP 9\rOUT 9\nEND\ncase a\n",
       {"2: a CR inside the line; lines end in LF or CR LF"}},
      {"text <<END\nEND\ntext two\ncase a\n", {"3: a second text"}},
  };
  for (const Case& c : cases) {
    Exercise exercise;
    std::vector<std::string> faults;
    for (const Diagnostic& fault : ParseExercise(c.text, exercise)) {
      faults.push_back(std::to_string(fault.line) + ": " + fault.message);
    }
    EXPECT_EQ(faults, c.faults) << c.text;
  }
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
