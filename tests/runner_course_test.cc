// Grading for a course: what students hand in (sources, links, files that are no
// program), the case directives for feedback (read-all, hint, hidden), a student's
// feedback (--verbose, --case, --trace), grading on threads, and the leftovers of a plain
// run (--dump onto its own program, files too large, a file-size limit).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/program_format.h"
#include "process.h"
#include "runner_support.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "scratch_directory.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Sum until zero, right; wrong (BMI where BEQ belongs); and one that never halts.
const std::map<int, int> kSum = {{0, 130}, {1, 330}, {2, 1007}, {3, 531},
                                 {4, 431}, {5, 700}, {7, 231}, {8, 0}};
const std::map<int, int> kWrongSum = {{0, 130}, {1, 330}, {2, 907}, {3, 531},
                                      {4, 431}, {5, 700}, {7, 231}, {8, 0}};
const std::map<int, int> kLoop = {{0, 700}};

// The source of the right one.
constexpr const char* kSumSource =
    "loop: INP n\n      LDA n\n      BEQ done\n      ADD sum\n      STA sum\n"
    "      JMP loop\ndone: OUT sum\n      HLT\n      ORG 30\nn:    DAT 0\nsum:  DAT 0\n";

constexpr const char* kCases =
    "case sums three\ninput 5 7 -3 0\noutput 9\npoints 2\n"
    "case a lone zero\ninput 0\noutput 0\n";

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
  const std::vector<CaseFileError> faults = ParseCaseFile(
      "case a\nread-all now\nhidden\nhidden\nhint\nhint one\nhint two\n", bad);
  std::vector<std::string> messages;
  for (const CaseFileError& fault : faults) {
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
  EXPECT_EQ(RunCase(Program(kWrongSum), cases[0], 100).difference, "out of input at box 0");
  EXPECT_TRUE(RunCase(Program(kSum), cases[0], 100).passed());
}

TEST(CourseCases, HiddenCasesAreMarkedForTheTeacherAndKeptFromStudents) {
  const std::vector<GradingCase> cases =
      Parse("case open\ninput 5 0\noutput 5\nhint add them all\n"
            "case secret\ninput 7 8 0\noutput 15\nhidden\nhint keep the sum in box 31\n");
  const std::vector<FileResult> files = {GradeProgram("bob.OBJ", ProgramText(Program(kWrongSum)),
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
  const std::vector<GradingCase> cases = Parse(kCases);
  const std::string words = ProgramText(Program(kSum));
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

// ---- What students hand in, through the binary -------------------------------------------

class CourseTest : public ::testing::Test {
 protected:
  std::string WriteProgram(const std::string& name, const std::map<int, int>& boxes) {
    return dir.Write(name, ProgramText(Program(boxes)));
  }
  ScratchDirectory dir;
};

TEST_F(CourseTest, AFolderOfSourcesAndProgramFilesAccountsForEveryEntry) {
  const std::string cases = dir.Write("sum.cases", kCases);
  fs::create_directories(dir.File("lab/sub"));
  dir.Write("lab/ann.vas", kSumSource);
  // A source with an error beside a program file from before it: the stale program
  // file is never graded in its place.
  dir.Write("lab/ben.vas", "loop: INP n\n      LDB n\nn:    DAT 0\n  FOO\n");
  WriteProgram("lab/ben.OBJ", kSum);
  WriteProgram("lab/cid.OBJ", kSum);
  fs::create_symlink("cid.OBJ", dir.File("lab/dan.OBJ"));         // a classmate's file
  fs::create_symlink(dir.File("lab/sub"), dir.File("lab/eve"));   // a link to a folder
  WriteProgram("lab/fay.OBJ.txt", kSum);
  WriteProgram("lab/gus.OBJ ", kSum);
  WriteProgram("lab/hal.0BJ", kSum);
  dir.Write("lab/jon.OBJ", "Dear teacher, here is my program.\r\n");  // Load: 100 zeros
  dir.Write("lab/kim.OBJ", "\xff\xfe \0 \0 \0""5\0\r\0\n\0"s);             // UTF-16
  const std::string l = dir.File("lab") + "/";
  ProcessResult run = RunVeldanRun({"--check", cases, dir.File("lab")});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> standings;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": PASS ") == std::string::npos && line.find(": FAIL ") == std::string::npos)
      standings.push_back(line);
  }
  EXPECT_EQ(standings, (std::vector<std::string>{
      l + "ann.vas: PASSED 2 passed, 0 failed, 3 of 3 points",
      l + "ben.OBJ: SKIPPED set aside: the source ben.vas is graded in its place",
      l + "ben.vas: not graded: the source does not assemble (2 errors)",
      l + "ben.vas:2:7: error: unknown mnemonic 'LDB'",
      l + "ben.vas:4:3: error: unknown mnemonic 'FOO'",
      l + "ben.vas: NOT GRADED 0 passed, 2 failed, 0 of 3 points",
      l + "cid.OBJ: PASSED 2 passed, 0 failed, 3 of 3 points",
      l + "dan.OBJ: not graded: a link: hand in the file itself",
      l + "dan.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points",
      l + "eve: SKIPPED a link to a folder",
      l + "fay.OBJ.txt: SKIPPED not a program file or source (*.OBJ, *.vas)",
      l + "gus.OBJ : SKIPPED not a program file or source (*.OBJ, *.vas)",
      l + "hal.0BJ: SKIPPED not a program file or source (*.OBJ, *.vas)",
      l + "jon.OBJ: not graded: no digit in the file: not a program file",
      l + "jon.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points",
      l + "kim.OBJ: not graded: UTF-16 text, not a program file",
      l + "kim.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points",
      l + "sub: SKIPPED a folder",
      "6 submissions: 2 passed every case, 0 failed some, 4 not graded, 6 skipped",
  }));
  // With --follow-links, the link is graded as what it leads to, and the link to a folder
  // is a folder.
  run = RunVeldanRun({"--check", cases, "--follow-links", dir.File("lab")});
  EXPECT_NE(run.out.find(l + "dan.OBJ: PASSED"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(l + "eve: SKIPPED a folder\n"), std::string::npos) << run.out;
}

TEST_F(CourseTest, ALinkNamedOnTheCommandLineIsNotGradedUnlessLinksAreFollowed) {
  const std::string cases = dir.Write("sum.cases", kCases);
  const std::string mine = WriteProgram("mine.OBJ", kSum);
  fs::create_directory(dir.File("folder"));
  WriteProgram("folder/a.OBJ", kSum);
  fs::create_symlink(mine, dir.File("copy.OBJ"));
  fs::create_symlink(dir.File("folder"), dir.File("current"));
  ProcessResult run = RunVeldanRun({"--check", cases, dir.File("copy.OBJ"), dir.File("current")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            dir.File("copy.OBJ") + ": not graded: a link: hand in the file itself\n" +
            dir.File("copy.OBJ") + ": NOT GRADED 0 passed, 2 failed, 0 of 3 points\n" +
            dir.File("current") + ": SKIPPED a link to a folder: name it with a / after it, "
                                  "or give --follow-links\n"
                                  "1 submission: 0 passed every case, 0 failed some, "
                                  "1 not graded, 1 skipped\n");
  // "current/" names the folder it leads to.
  run = RunVeldanRun({"--check", cases, dir.File("current/")});
  EXPECT_EQ(run.status, 0) << run.out;
  run = RunVeldanRun({"--check", cases, "--follow-links", dir.File("copy.OBJ")});
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST_F(CourseTest, JobsGiveTheSameReportByteForByte) {
  const std::string cases = dir.Write("sum.cases", kCases);
  fs::create_directory(dir.File("many"));
  for (int k = 0; k < 40; ++k) {
    const std::string name = "many/s" + std::to_string(100 + k);
    if (k % 7 == 3) {
      WriteProgram(name + ".OBJ", kLoop);
    } else if (k % 5 == 1) {
      dir.Write(name + ".vas", k % 2 == 0 ? kSumSource : "  LDB 5\n");
    } else {
      WriteProgram(name + ".OBJ", k % 3 == 0 ? kWrongSum : kSum);
    }
  }
  dir.Write("many/readme.txt", "read me");
  for (const char* format : {"text", "json", "gradebook", "tap", "junit"}) {
    // The programs that loop run to a step limit of their own, which the cases leave to
    // --max-steps.
    const ProcessResult one = RunVeldanRun({"--check", cases, "--max-steps", "20000", "--jobs",
                                            "1", "--format", format, dir.File("many")});
    const ProcessResult two = RunVeldanRun({"--check", cases, "--max-steps", "20000",
                                            "--jobs=2", "--format", format, dir.File("many")});
    const ProcessResult all = RunVeldanRun({"--check", cases, "--max-steps", "20000",
                                            "--format", format, dir.File("many")});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(two.status, one.status);
    EXPECT_EQ(two.out, one.out) << format;
    EXPECT_EQ(two.err, one.err) << format;
    EXPECT_EQ(all.out, one.out) << format;
  }
}

TEST_F(CourseTest, OneCaseWithItsTraceShowsAStudentWhy) {
  const std::string cases = dir.Write("sum.cases", kCases);
  const std::string bob = WriteProgram("bob.OBJ", kWrongSum);
  ProcessResult run = RunVeldanRun({"--check", cases, "--case", "a lone zero", "--trace", bob});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, bob + ": FAIL a lone zero: out of input at box 0\n" + bob +
                         ": FAILED 0 passed, 1 failed, 0 of 1 points\n"
                         "1 submission: 0 passed every case, 1 failed some, 0 not graded, "
                         "0 skipped\n");
  EXPECT_EQ(run.err, bob + ": case a lone zero\n"
            "       1   0:   130  INP 30      AC     0  SP 99  box 30 = 0\n"
            "       2   1:   330  LDA 30      AC     0  SP 99\n"
            "       3   2:   907  BMI 7       AC     0  SP 99\n"
            "       4   3:   531  ADD 31      AC     0  SP 99\n"
            "       5   4:   431  STA 31      AC     0  SP 99  box 31 = 0\n"
            "       6   5:   700  JMP 0       AC     0  SP 99\n"
            "       7   0:   130  INP 30      AC     0  SP 99\n");
  run = RunVeldanRun({"--check", cases, "--case", "no such", bob});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: no case 'no such' in " + cases + "\n");
}

// ---- The leftovers of a plain run --------------------------------------------------------

TEST_F(CourseTest, DumpRefusesTheProgramFileItRunsUnderAnyName) {
  const std::string program = WriteProgram("p.OBJ", {{0, 110}, {1, 0}});
  const std::string before = dir.Read("p.OBJ");
  ASSERT_EQ(::link(program.c_str(), dir.File("hard.OBJ").c_str()), 0);
  fs::create_symlink(program, dir.File("soft.OBJ"));
  for (const std::string& dump : {program, dir.File("./p.OBJ"), dir.File("hard.OBJ"),
                                  dir.File("soft.OBJ")}) {
    const ProcessResult run = RunVeldanRun({"--input", "5", "--dump", dump, program});
    EXPECT_EQ(run.status, 2) << dump;
    EXPECT_EQ(run.out, "") << dump;
    EXPECT_EQ(run.err, "veldan-run: --dump " + dump + " is the program file that runs: the "
                       "dump would replace it; name another\n");
    EXPECT_EQ(dir.Read("p.OBJ"), before) << dump;
  }
}

TEST_F(CourseTest, AFileTooLargeIsRefusedWithItsSize) {
  const std::string big = dir.Write("big.OBJ", "1\r\n");
  fs::resize_file(big, (std::uintmax_t{16} << 20) + 5);
  ProcessResult run = RunVeldanRun({big});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: " + big + ": File too large: 16777221 bytes, over the limit "
                     "of 16 MiB\n");
  const std::string cases = dir.Write("sum.cases", kCases);
  run = RunVeldanRun({"--check", cases, "--format", "gradebook", big});
  EXPECT_NE(run.out.find(",not graded,\"File too large: 16777221 bytes, over the limit of 16 MiB\""),
            std::string::npos)
      << run.out;
}

TEST_F(CourseTest, AFileSizeLimitEndsWithAMessageAndLeavesNoTemporaryFile) {
  const std::string program = WriteProgram("p.OBJ", {{0, 0}});
  // ulimit -f 0: no file may grow at all. Without SIGXFSZ ignored, the first write would
  // kill the process and leave its temporary file.
  const ProcessResult run = RunProcess(
      "/bin/sh", {"-c", "ulimit -f 0 && exec \"$0\" --dump out.OBJ p.OBJ", VELDAN_RUN_BINARY},
      "", dir.path());
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 1: halt\nveldan-run: out.OBJ: File too large\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"p.OBJ"}));
}

}  // namespace
}  // namespace veldan::testing
