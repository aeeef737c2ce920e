// veldan-run grading for a course, as a process: what students hand in (sources, links,
// files that are no program), a student's feedback (--case, --trace), grading on
// threads, and the leftovers of a plain run (--dump onto its own program, files too
// large, a file-size limit).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/program_format.h"
#include "support/process.h"
#include "support/runner_support.h"
#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// ---- What students hand in, through the binary -------------------------------------------

class CourseTest : public ::testing::Test {
 protected:
  std::string WriteProgram(const std::string& name, const std::map<int, int>& boxes) {
    return dir.Write(name, ProgramText(Program(boxes)));
  }
  ScratchDirectory dir;
};

TEST_F(CourseTest, AFolderOfSourcesAndProgramFilesAccountsForEveryEntry) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  fs::create_directories(dir.File("lab/sub"));
  dir.Write("lab/ann.vas", kSumSource);
  // A source with an error beside a program file from before it: the stale program
  // file is never graded in its place.
  dir.Write("lab/ben.vas", "loop: INP n\n      LDB n\nn:    DAT 0\n  FOO\n");
  WriteProgram("lab/ben.OBJ", kSumBoxes);
  WriteProgram("lab/cid.OBJ", kSumBoxes);
  fs::create_symlink("cid.OBJ", dir.File("lab/dan.OBJ"));         // a classmate's file
  fs::create_symlink(dir.File("lab/sub"), dir.File("lab/eve"));   // a link to a folder
  WriteProgram("lab/fay.OBJ.txt", kSumBoxes);
  WriteProgram("lab/gus.OBJ ", kSumBoxes);
  WriteProgram("lab/hal.0BJ", kSumBoxes);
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

TEST_F(CourseTest, AFolderWhoseOnlySubmissionIsALinkHasTheLinksLineAlone) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  const std::string mine = WriteProgram("mine.OBJ", kSumBoxes);
  fs::create_directory(dir.File("lab"));
  dir.Write("lab/notes.txt", "mine is the link");
  fs::create_symlink(mine, dir.File("lab/ann.OBJ"));
  const ProcessResult run = RunVeldanRun({"--check", cases, dir.File("lab")});
  EXPECT_EQ(run.status, 1);
  const std::string l = dir.File("lab") + "/";
  EXPECT_EQ(run.out, l + "ann.OBJ: not graded: a link: hand in the file itself\n" + l +
                         "ann.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points\n" + l +
                         "notes.txt: SKIPPED not a program file or source (*.OBJ, *.vas)\n"
                         "1 submission: 0 passed every case, 0 failed some, 1 not graded, "
                         "1 skipped\n");
}

TEST_F(CourseTest, AFileNamedAsAnOptionIsRefusedUnlessDashDashEndsTheOptions) {
  // As a shell's "*" names a folder's files: one named as an option first, then a
  // student's own file and a link to it, which --follow-links would grade as a pass.
  dir.Write("sum.cases", kSumCases3);
  WriteProgram("alice.OBJ", kSumBoxes);
  fs::create_symlink("alice.OBJ", dir.File("bob.OBJ"));
  const std::string refused = "' is read as an option, but it also names a file here: put -- "
                              "between the options and the file names\n";
  for (const std::string name : {"--follow-links", "--jobs=3", "-h", "--case"}) {
    dir.Write(name, "x");
    ProcessResult run = RunVeldanRun({"--check", "sum.cases", name, "alice.OBJ", "bob.OBJ"}, "",
                                     dir.path());
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_EQ(run.err, "veldan-run: '" + name + refused);
    // After "--", it is a file like any other.
    run = RunVeldanRun({"--check", "sum.cases", "--", name, "alice.OBJ", "bob.OBJ"}, "",
                       dir.path());
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_NE(run.out.find(name + ": NOT GRADED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bob.OBJ: NOT GRADED"), std::string::npos) << run.out;
    fs::remove(dir.File(name));
  }
  // An option no tool knows, and a file of that name: why, and what to do.
  dir.Write("-x.OBJ", "x");
  const ProcessResult run = RunVeldanRun({"--check", "sum.cases", "-x.OBJ", "alice.OBJ"}, "",
                                         dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: unknown option '-x' (see --help)\nveldan-run: '-x.OBJ" + refused);
}

TEST_F(CourseTest, ALinkNamedOnTheCommandLineIsNotGradedUnlessLinksAreFollowed) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  const std::string mine = WriteProgram("mine.OBJ", kSumBoxes);
  fs::create_directory(dir.File("folder"));
  WriteProgram("folder/a.OBJ", kSumBoxes);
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

TEST_F(CourseTest, ALinkToAFolderInAFolderIsSkippedAsTheFolderIsWhateverItsName) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  fs::create_directories(dir.File("lab"));
  fs::create_directories(dir.File("old"));
  WriteProgram("lab/ann.OBJ", kSumBoxes);
  fs::create_symlink(dir.File("old"), dir.File("lab/week.vas"));
  const std::string summary = "1 submission: 1 passed every case, 0 failed some, 0 not graded, "
                              "1 skipped\n";
  ProcessResult run = RunVeldanRun({"--check", cases, dir.File("lab")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(dir.File("lab/week.vas") + ": SKIPPED a link to a folder\n" +
                                summary)) << run.out;
  run = RunVeldanRun({"--check", cases, "--follow-links", dir.File("lab")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(dir.File("lab/week.vas") + ": SKIPPED a folder\n" + summary))
      << run.out;
}

TEST_F(CourseTest, JobsGiveTheSameReportByteForByte) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  fs::create_directory(dir.File("many"));
  for (int k = 0; k < 40; ++k) {
    const std::string name = "many/s" + std::to_string(100 + k);
    if (k % 7 == 3) {
      WriteProgram(name + ".OBJ", kLoopBoxes);
    } else if (k % 5 == 1) {
      dir.Write(name + ".vas", k % 2 == 0 ? kSumSource : "  LDB 5\n");
    } else {
      WriteProgram(name + ".OBJ", k % 3 == 0 ? kWrongSumBoxes : kSumBoxes);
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

TEST_F(CourseTest, EachReportGoesOutOnceItAndEveryOneBeforeItAreGraded) {
  // The second program never halts: the first one's report must be out while it runs.
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  const std::string sum = WriteProgram("sum.OBJ", kSumBoxes);
  const std::string loop = WriteProgram("loop.OBJ", kLoopBoxes);
  const std::string report = sum + ": PASS a lone zero\n" + sum +
                             ": PASSED 1 passed, 0 failed, 1 of 1 points\n";
  // One at a time: the loop's trace on standard error tells that its grading has begun.
  RunningProcess traced(VELDAN_RUN_BINARY, {"--check", cases, "--case", "a lone zero", "--trace",
                                            "--max-steps=4000000000000", sum, loop});
  ASSERT_TRUE(traced.ReadErrorUntil(loop + ": case a lone zero\n"));
  traced.Signal(SIGKILL);
  ASSERT_EQ(traced.Finish().out, report);
  // On two threads, the first report comes while the loop still runs on the other (with
  // nothing to tell when the loop began, a report held back to the end hangs this part).
  RunningProcess threads(VELDAN_RUN_BINARY, {"--check", cases, "--case", "a lone zero", "--jobs",
                                             "2", "--max-steps=4000000000000", sum, loop});
  ASSERT_TRUE(threads.ReadOutputUntil(report));
  threads.Signal(SIGKILL);
  EXPECT_EQ(threads.Finish().out, report);
}

TEST_F(CourseTest, OneCaseWithItsTraceShowsAStudentWhy) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  const std::string bob = WriteProgram("bob.OBJ", kWrongSumBoxes);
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

// ---- Memory: what is being graded, not the class -----------------------------------------

// A case file of 10,000 cases, each of them "a lone zero", and folders of 1 and of 50
// submissions of the sum, which passes them all.
class ClassMemoryTest : public CourseTest {
 protected:
  void SetUp() override {
    std::string cases;
    for (int k = 0; k < 10000; ++k) {
      cases += "case zero " + std::to_string(k) + "\ninput 0\noutput 0\n";
    }
    dir.Write("10k.cases", cases);
    fs::create_directories(dir.File("one"));
    fs::create_directories(dir.File("fifty"));
    WriteProgram("one/s00.OBJ", kSumBoxes);
    for (int k = 0; k < 50; ++k) {
      WriteProgram("fifty/s" + std::to_string(10 + k) + ".OBJ", kSumBoxes);
    }
  }

  // veldan-run with `args`, in the scratch directory, its report sent to `out` ("" for
  // the pipe the test reads). AddressSanitizer keeps freed memory aside for a while (its
  // quarantine), which would count as held: here only what veldan-run holds is measured.
  std::vector<std::string> Command(const std::vector<std::string>& args, const std::string& out) {
    std::vector<std::string> command = {
        "-c", "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" exec \"$0\" "
              "\"$@\"" + (out.empty() ? "" : " >" + out),
        VELDAN_RUN_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }

  // The most memory veldan-run held at once, in KiB, grading with `args` to the exit
  // status `status`.
  long PeakKib(const std::vector<std::string>& args, int status = 0) {
    const ProcessResult run = RunProcess("/bin/sh", Command(args, "/dev/null"), "", dir.path());
    EXPECT_EQ(run.status, status) << run.err;
    return run.peak_kib;
  }
};

// 50 submissions' results held to the end would take some 250 MB here (AddressSanitizer's
// own bytes included); one submission's, a few MB.
constexpr long kSomeSubmissionsKib = 32 * 1024;

TEST_F(ClassMemoryTest, FiftySubmissionsTakeTheMemoryOfOne) {
  // JSON and JUnit, which end with counts over all, on the threads of --jobs too.
  for (const auto& [format, jobs] : {std::pair{"text", "1"}, {"json", "2"}, {"junit", "2"}}) {
    const std::vector<std::string> options = {"--check", "10k.cases", "--jobs", jobs, "--format",
                                              format};
    std::vector<std::string> one = options;
    one.push_back("one");
    std::vector<std::string> fifty = options;
    fifty.push_back("fifty");
    const long peak_one = PeakKib(one);
    EXPECT_LT(PeakKib(fifty), peak_one + kSomeSubmissionsKib) << format << ", one: " << peak_one;
  }
}

TEST_F(ClassMemoryTest, ASourceOfDuplicateLabelsTakesLittleMoreThanItsOwnSize) {
  // A line of 9 bytes, an error of some 200 bytes were every error kept.
  std::string lines;
  for (int k = 0; k < 2; ++k) lines += "a: DAT 0\n";
  dir.Write("small.vas", lines);
  while (lines.size() < (std::size_t{4} << 20)) lines += lines;
  dir.Write("large.vas", lines);
  const std::vector<std::string> options = {"--check", "10k.cases", "--case", "zero 0"};
  std::vector<std::string> small = options;
  small.push_back("small.vas");
  std::vector<std::string> large = options;
  large.push_back("large.vas");
  const long peak_small = PeakKib(small, 1);
  const long size_kib = static_cast<long>(lines.size() >> 10);
  EXPECT_LT(PeakKib(large, 1), peak_small + 2 * size_kib) << "small: " << peak_small;
}

// The states of the threads of process `pid` ("RSS": one letter each) and the CPU time it
// has taken, in ticks.
std::pair<std::string, long> ThreadStates(pid_t pid) {
  std::string states;
  long ticks = 0;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field) values.push_back(field);
    if (values.size() < 13) continue;  // a thread that has just ended
    states += values[0];
    ticks += std::stol(values[11]) + std::stol(values[12]);  // utime and stime
  }
  return {states, ticks};
}

TEST_F(ClassMemoryTest, ThreadsRunNoFurtherAheadOfAWriterThatCannotWrite) {
  // The report goes into a pipe that nobody reads yet: the writer waits on its first
  // submission's lines, and the threads grade on only as far as their window lets them.
  const long peak_one = PeakKib({"--check", "10k.cases", "--jobs", "2", "one"});
  RunningProcess stalled("/bin/sh", Command({"--check", "10k.cases", "--jobs", "2", "fifty"}, ""),
                         dir.path());
  // Until every thread has been asleep, and no CPU time taken, twice over 50 ms: each
  // waits for the writer, or has ended, having graded every submission.
  for (std::pair<std::string, long> last;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::pair<std::string, long> now = ThreadStates(stalled.pid());
    const bool asleep = !now.first.empty() && now.first.find_first_not_of('S') == std::string::npos;
    if (asleep && now == last) break;
    last = now;
  }
  const ProcessResult run = stalled.Finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.peak_kib, peak_one + kSomeSubmissionsKib) << "one: " << peak_one;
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
  const std::string cases = dir.Write("sum.cases", kSumCases3);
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
  EXPECT_EQ(run.err, "veldan-run: box 0, step 1: halt\nveldan-run: out.OBJ: Disk full\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"p.OBJ"}));
}

}  // namespace
}  // namespace veldan::testing
