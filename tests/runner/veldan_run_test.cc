// veldan-run as a process: its arguments, standard input, standard output, standard
// error and exit status, with program files and case files in a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/version.h"
#include "files/program_format.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "support/instruction_cases.h"
#include "support/process.h"
#include "support/runner_support.h"
#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

using namespace std::string_literals;

const char* SignalName(int signal) {
  return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
}

constexpr const char* kOverflowText =
    "Overflow in line No line number in module VELDAN   at address ";

class RunnerProcessTest : public ::testing::Test {
 protected:
  std::string WriteProgram(const std::string& name, const std::map<int, int>& boxes) {
    return dir.Write(name, ProgramText(Program(boxes)));
  }

  ScratchDirectory dir;
};

// ---- Each instruction, run from box 00 ------------------------------------------------

// The exit status of a run that stops so.
int StatusOf(Stop stop) {
  switch (stop) {
    case Stop::kHalt: return 0;
    case Stop::kLimit: return 3;
    case Stop::kNoInput: return 4;
    case Stop::kOverflow: return 5;
    default: return 1;
  }
}

TEST_F(RunnerProcessTest, EachInstructionItsOutputsStatusAndStop) {
  for (const InstructionCase& c : kInstructionCases) {
    SCOPED_TRACE(c.name);
    const std::string program = WriteProgram("p.OBJ", c.boxes);
    std::string input;
    for (int number : c.input) {
      if (!input.empty()) input += ',';
      input += std::to_string(number);
    }
    std::vector<std::string> args{"--input", input, program};
    if (c.max_steps > 0) args.insert(args.begin(), "--max-steps=" + std::to_string(c.max_steps));
    std::string out;
    for (int value : c.outputs) out += std::to_string(value) + "\n";

    const ProcessResult run = RunVeldanRun(args);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.status, StatusOf(c.stop));
    EXPECT_EQ(run.err, "veldan-run: box " + std::to_string(c.pc) + ", step " +
                           std::to_string(c.steps) + ": " + c.what + "\n");
  }
}

TEST_F(RunnerProcessTest, InputThatIsNoNumberForINPStopsTheRun) {
  const std::string program = WriteProgram("p.OBJ", {{0, 110}, {1, 110}});
  ProcessResult run = RunVeldanRun({"--input", "x", program});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 1: input 'x' is not a number in -999..9999\n");
  run = RunVeldanRun({"--input", "5,10000", program});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 1, step 2: input '10000' is not a number in -999..9999\n");
}

TEST_F(RunnerProcessTest, OverflowStopsWithTheSimulatorsMessage) {
  struct Case {
    std::map<int, int> boxes;
    const char* err;
  };
  const std::string at = kOverflowText;
  const Case cases[] = {
      {{{0, 3}, {1, 30000}, {2, 5}, {3, 5000}}, "box 2, step 2: "},
      {{{0, 3}, {1, -30000}, {2, 6}, {3, 5000}}, "box 2, step 2: "},
      {{{0, 310}, {1, 511}, {10, 32767}, {11, 1}}, "box 1, step 2: "},
      {{{0, 310}, {1, 611}, {10, -32767}, {11, 2}}, "box 1, step 2: "},
      {{{0, 1210}, {10, 32767}}, "box 0, step 1: "},
      {{{0, 1310}, {10, -32768}}, "box 0, step 1: "},
  };
  const char* addresses[] = {"0001:0002", "0002:0002", "0003:0001",
                             "0004:0001", "0005:0000", "0006:0000"};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const ProcessResult run = RunVeldanRun({"--input=", WriteProgram("p.OBJ", cases[k].boxes)});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("veldan-run: ") + cases[k].err + at + addresses[k] + "\n");
  }
}

// ---- Input, output, limits, trace, dump ----------------------------------------------

// INP 10, OUT 10, JMP 0: echoes every number until the input runs out.
const std::map<int, int> kEcho = {{0, 110}, {1, 210}, {2, 700}};

TEST_F(RunnerProcessTest, StandardInputGivesNumbersApartByBlanksCommasAndLineEnds) {
  const std::string program = WriteProgram("echo.OBJ", kEcho);
  ProcessResult run = RunVeldanRun({program}, "5 7,\n-3\r\n ,, 0009\n");
  EXPECT_EQ(run.out, "5\n7\n-3\n9\n");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 13: out of input\n");

  run = RunVeldanRun({program}, "5 abc 7");
  EXPECT_EQ(run.out, "5\n");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 4: input 'abc' is not a number in -999..9999\n");

  run = RunVeldanRun({program}, "-1000");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 1: input '-1000' is not a number in -999..9999\n");

  // --input is all there is: standard input is left alone.
  run = RunVeldanRun({"--input", "1,2", program}, "3 4");
  EXPECT_EQ(run.out, "1\n2\n");
  EXPECT_EQ(run.err, "veldan-run: box 0, step 7: out of input\n");
}

TEST_F(RunnerProcessTest, AProgramThatNeverHaltsStopsAtTheDefaultLimit) {
  // INC 10, JMP 0: counts for ever.
  const ProcessResult run = RunVeldanRun({WriteProgram("loop.OBJ", {{0, 1210}, {1, 700}})});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "veldan-run: box 0, step 10000000: stopped by the step limit\n");
}

TEST_F(RunnerProcessTest, TraceGoesToStandardErrorAndOutputsStayAlone) {
  const std::string program = WriteProgram("t.OBJ", {{0, 110}, {1, 210}, {2, 850}, {50, 2}});
  const ProcessResult run = RunVeldanRun({"--trace", "--input", "42", program});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "42\n");
  EXPECT_EQ(run.err,
            "       1   0:   110  INP 10      AC     0  SP 99  box 10 = 42\n"
            "       2   1:   210  OUT 10      AC     0  SP 99\n"
            "       3   2:   850  JSR 50      AC     0  SP 98  box 99 = 3\n"
            "       4  50:     2  RTS         AC     0  SP 99\n"
            "       5   3:     0  HLT         AC     0  SP 99\n"
            "veldan-run: box 3, step 5: halt\n");
}

TEST_F(RunnerProcessTest, TraceAndOutputsInOneFileKeepTheOrderOfTheSteps) {
  // INP 10, OUT 10, INC 10, OUT 10, HLT: each output just before the line of its step.
  const std::string program = WriteProgram("t.OBJ", {{0, 110}, {1, 210}, {2, 1210}, {3, 210}});
  const ProcessResult run =
      RunProcess("/bin/sh", {"-c", "exec \"$0\" --trace --input 42 \"$1\" >\"$2\" 2>&1",
                             VELDAN_RUN_BINARY, program, dir.File("all.txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("all.txt"),
            "       1   0:   110  INP 10      AC     0  SP 99  box 10 = 42\n"
            "42\n"
            "       2   1:   210  OUT 10      AC     0  SP 99\n"
            "       3   2:  1210  INC 10      AC     0  SP 99  box 10 = 43\n"
            "43\n"
            "       4   3:   210  OUT 10      AC     0  SP 99\n"
            "       5   4:     0  HLT         AC     0  SP 99\n"
            "veldan-run: box 4, step 5: halt\n");
}

TEST_F(RunnerProcessTest, DumpWritesTheFinalMemoryAsAProgramFile) {
  const std::map<int, int> boxes = {{0, 110}, {1, 1211}, {2, 7}, {11, 20000}};
  const std::string program = WriteProgram("d.OBJ", boxes);
  const std::string dump = dir.File("after.OBJ");
  ProcessResult run = RunVeldanRun({"--input", "-5", "--dump", dump, program});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veldan-run: box 2, step 3: word 7 is no instruction\n");
  std::map<int, int> after = boxes;
  after[10] = -5;
  after[11] = 20001;
  EXPECT_EQ(dir.Read("after.OBJ"), ProgramText(Program(after)));

  // An earlier file is replaced; a file in a missing directory is a file error.
  run = RunVeldanRun({"--input", "6", "--dump", dump, program});
  after[10] = 6;
  EXPECT_EQ(dir.Read("after.OBJ"), ProgramText(Program(after)));
  const std::string nowhere = dir.File("no/x.OBJ");
  run = RunVeldanRun({"--input", "6", "--dump", nowhere, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: box 2, step 3: word 7 is no instruction\n"
                     "veldan-run: " + nowhere + ": Path/File access error\n");
  // Nothing but the two program files and the dump was ever left in the directory.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"after.OBJ", "d.OBJ"}));

  // A device node (as /dev/full) is never replaced; only root may make one.
  if (::geteuid() != 0) return;
  const std::string device = dir.File("full");
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
  run = RunVeldanRun({"--input", "6", "--dump", device, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: box 2, step 3: word 7 is no instruction\n"
                     "veldan-run: " + device + ": Path/File access error\n");
  EXPECT_EQ(std::filesystem::symlink_status(device).type(),
            std::filesystem::file_type::character);
}

// ---- The command line and files that cannot be read ----------------------------------

TEST_F(RunnerProcessTest, FilesThatCannotBeReadAreNamedWithTheReadersMessage) {
  struct Case {
    const char* name;
    std::string bytes;  // nullptr-like "" with `missing`
    const char* message;
  };
  const Case cases[] = {
      {"empty.OBJ", "", "No program in the file"},
      {"one.OBJ", "7", "No program in the file"},
      {"short.OBJ", "105\r\n0\r\n", "Input past end of file"},
      {"wide.OBJ", "40000\r\n", "Overflow"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(c.name, c.bytes);
    const ProcessResult run = RunVeldanRun({path});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, "veldan-run: " + path + ": " + c.message + "\n");
  }
  ProcessResult run = RunVeldanRun({dir.File("absent.OBJ")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: " + dir.File("absent.OBJ") + ": File not found\n");
  run = RunVeldanRun({dir.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: " + dir.path() + ": Path/File access error\n");
  // A file that is not the Save layout but holds 100 numbers is read as Load reads it.
  std::string loose = "110, 210 0,";
  for (int k = 3; k < 100; ++k) loose += "0,";
  run = RunVeldanRun({"--input", "3", dir.Write("loose.OBJ", loose)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "3\n");
}

TEST_F(RunnerProcessTest, HelpVersionAndBadCommandLines) {
  ProcessResult run;
  for (const char* help : {"--help", "-h"}) {
    run = RunVeldanRun({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: veldan-run [OPTION]... FILE\n")) << run.out;
    for (const char* line : {"  --input LIST", "  --max-steps N", "  --trace", "  --dump FILE",
                             "  --check CASES", "  --format F", "  --json, --csv", "  --verbose",
                             "  --case NAME", "  --for-students", "  --follow-links", "  --jobs N",
                             "  0  halt", "  1  any other stop", "  2  a bad command line",
                             "  3  the step limit", "  4  the input ran out", "  5  overflow",
                             "  case NAME", "  points N", "  steps N", "  read-all",
                             "  hint TEXT", "  hidden", "  grep -E ': (FAILED|NOT GRADED) '"}) {
      EXPECT_NE(run.out.find(std::string("\n") + line), std::string::npos) << line;
    }
    // It names where the documents are: in the build, the sources' folder.
    EXPECT_NE(run.out.find("runner.md in\ndocs/ of VELDAN's sources;"), std::string::npos)
        << run.out;
  }

  run = RunVeldanRun({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("veldan-run ").append(kVersion) + "\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--nope", "x.OBJ"}, {"--max-steps", "many", "x.OBJ"},
        {"--input"}, {"a.OBJ", "b.OBJ"}, {"--json", "a.OBJ"},
        {"--max-steps=5", "a.OBJ", "--max-steps", "6"}}) {
    run = RunVeldanRun(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("veldan-run: ")) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  }
}

// ---- Grading -----------------------------------------------------------------------------

// Sum until zero, right and wrong: the wrong one branches on a negative number (BMI)
// where it should stop at zero (BEQ).
const std::map<int, int> kSum = {{0, 130}, {1, 330}, {2, 1007}, {3, 531},
                                 {4, 431}, {5, 700}, {7, 231}, {8, 0}};
std::map<int, int> WrongSum() {
  std::map<int, int> boxes = kSum;
  boxes[2] = 907;
  return boxes;
}

constexpr const char* kSumCases =
    "case sums three\n"
    "input 5 7 -3 0\n"
    "output 9\n"
    "box 31 9\n"
    "\n"
    "case a lone zero   # reads nothing more\n"
    "input 0\n"
    "output 0\n"
    "ac 0\n";

TEST_F(RunnerProcessTest, CheckNamesTheFileOnEveryLineAndCountsFilesNotGraded) {
  const std::string cases = dir.Write("sum.cases", kSumCases);
  const std::string right = WriteProgram("right.OBJ", kSum);
  const std::string wrong = WriteProgram("wrong.OBJ", WrongSum());

  ProcessResult run = RunVeldanRun({"--check", cases, right});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, right + ": PASS sums three\n" + right + ": PASS a lone zero\n" + right +
                         ": PASSED 2 passed, 0 failed, 2 of 2 points\n"
                         "1 submission: 1 passed every case, 0 failed some, 0 not graded, "
                         "0 skipped\n");

  // A file that cannot be read counts as failing every case; the others are graded all
  // the same.
  const std::string absent = dir.File("absent.OBJ");
  run = RunVeldanRun({"--check", cases, wrong, absent, right});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veldan-run: " + absent + ": File not found\n");
  EXPECT_EQ(run.out,
            wrong + ": FAIL sums three: output 1: expected 9, got 12\n" +
            wrong + ": FAIL a lone zero: out of input at box 0\n" +
            wrong + ": FAILED 0 passed, 2 failed, 0 of 2 points\n" +
            absent + ": not graded: File not found\n" +
            absent + ": NOT GRADED 0 passed, 2 failed, 0 of 2 points\n" +
            right + ": PASS sums three\n" + right + ": PASS a lone zero\n" +
            right + ": PASSED 2 passed, 0 failed, 2 of 2 points\n"
            "3 submissions: 1 passed every case, 1 failed some, 1 not graded, 0 skipped\n");
  run = RunVeldanRun({"--check", cases, absent});
  EXPECT_EQ(run.status, 1);
}

TEST_F(RunnerProcessTest, CheckStopsAProgramThatNeverHaltsAtTheLimit) {
  const std::string cases = dir.Write(
      "c.cases", "case halts\noutput 1\ncase loops\nstop limit\npoints 2\nsteps 5\n");
  const std::string program = WriteProgram("loop.OBJ", {{0, 700}});
  const ProcessResult run = RunVeldanRun({"--max-steps", "1000", "--check", cases, program});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, program + ": FAIL halts: stopped by the step limit at box 0\n" + program +
                         ": PASS loops\n" + program + ": FAILED 1 passed, 1 failed, 2 of 3 points\n"
                         "1 submission: 0 passed every case, 1 failed some, 0 not graded, "
                         "0 skipped\n");
}

TEST_F(RunnerProcessTest, CheckRejectsABadCaseFileWithTheLineOfEachFault) {
  const std::string cases =
      dir.Write("bad.cases", "case one\ninptu 5\ninput 10000\noutput 12\ncase one\nstop soon\n");
  const std::string program = WriteProgram("p.OBJ", kSum);
  ProcessResult run = RunVeldanRun({"--check", cases, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, cases + ":2: unknown directive 'inptu'\n" + cases +
                         ":3: 10000 is outside -999..9999\n" + cases +
                         ":5: case 'one' is already named on line 1\n" + cases +
                         ":6: stop takes one of halt, machine, limit, overflow, input\n");

  const std::string empty = dir.Write("empty.cases", "# nothing yet\n");
  run = RunVeldanRun({"--check", empty, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, empty + ": no case in the file\n");

  // Case files from other editors: UTF-16 is refused in one line.
  const std::string wide = dir.Write("wide.cases", "\xFF\xFE" "c\0a\0s\0e\0"s);
  run = RunVeldanRun({"--check", wide, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, wide + ": UTF-16 text; save the case file as UTF-8\n");

  run = RunVeldanRun({"--check", dir.File("none.cases"), program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "veldan-run: " + dir.File("none.cases") + ": File not found\n");
}

TEST_F(RunnerProcessTest, CheckWithJsonPrintsOneDocumentThatReadsBack) {
  const std::string cases = dir.Write("sum.cases", kSumCases);
  const std::string right = WriteProgram("right.OBJ", kSum);
  const std::string wrong = WriteProgram("wrong.OBJ", WrongSum());
  const std::string absent = dir.File("absent.OBJ");
  const ProcessResult run = RunVeldanRun({"--json", "--check", cases, right, wrong, absent});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veldan-run: " + absent + ": File not found\n");
  nlohmann::json root = nlohmann::json::parse(run.out, nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(root.is_discarded()) << run.out;
  EXPECT_EQ(root["cases"], cases);
  EXPECT_EQ(root["passed"], 2);
  EXPECT_EQ(root["failed"], 4);
  EXPECT_EQ(root["not_graded"], 1);
  nlohmann::json& files = root["files"];
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]["file"], right);
  EXPECT_EQ(files[0]["passed"], 2);
  EXPECT_EQ(files[1]["file"], wrong);
  EXPECT_EQ(files[1]["failed"], 2);
  nlohmann::json& failed = files[1]["cases"][0];
  EXPECT_EQ(failed["name"], "sums three");
  EXPECT_EQ(failed["difference"], "output 1: expected 9, got 12");
  EXPECT_EQ(failed["outputs"], nlohmann::json::array({12}));
  EXPECT_EQ(files[2]["error"], "File not found");
  EXPECT_EQ(files[2]["failed"], 2);
  EXPECT_EQ(files[2]["cases"], nlohmann::json::array());
}

// Runs Python's csv module on `csv` and gives back the rows it read, or a discarded
// value when it could not read them.
nlohmann::json RowsPythonReads(const std::string& csv) {
  const ProcessResult python = RunProcess(
      "/usr/bin/python3",
      {"-c", "import csv, io, json, sys\n"
             "text = sys.stdin.buffer.read().decode('utf-8')\n"
             "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n"},
      csv);
  EXPECT_EQ(python.status, 0) << python.err;
  return nlohmann::json::parse(python.out, nullptr, /*allow_exceptions=*/false);
}

TEST_F(RunnerProcessTest, CheckWithCsvGivesRowsThatPythonsCsvModuleReadsBack) {
  const std::string cases = dir.Write(
      "sum.cases",
      "case sums, \"three\"\ninput 5 7 -3 0\noutput 9\npoints 2\n"
      "case a lone\0zero\ninput 0\noutput 0\n"s);
  const std::string wrong = WriteProgram("wrong, \"odd\"\n.OBJ", WrongSum());
  const std::string absent = dir.File("absent.OBJ");
  const ProcessResult run = RunVeldanRun({"--csv", "--check", cases, wrong, absent});
  EXPECT_EQ(run.status, 1);
  const nlohmann::json rows = RowsPythonReads(run.out);
  ASSERT_FALSE(rows.is_discarded()) << run.out;
  const std::string shown_wrong = dir.File("wrong, \"odd\"\\x0A.OBJ");
  EXPECT_EQ(rows, nlohmann::json::array({
                      {"file", "case", "passed", "points", "difference"},
                      {shown_wrong, "sums, \"three\"", "false", "0",
                       "output 1: expected 9, got 12"},
                      {shown_wrong, "a lone\\x00zero", "false", "0", "out of input at box 0"},
                      {absent, "", "false", "0", "File not found"},
                  }));
}

TEST_F(RunnerProcessTest, CheckGradesEverySubmissionOfAFolderInNameOrderAndListsTheRest) {
  const std::string cases = dir.Write("sum.cases", kSumCases);
  const std::filesystem::path folder = dir.File("class");
  std::filesystem::create_directories(folder / "sub.OBJ");
  dir.Write("class/bob.obj", ProgramText(Program(WrongSum())));
  dir.Write("class/Zed.Obj", ProgramText(Program(kSum)));
  dir.Write("class/alice.OBJ", ProgramText(Program(kSum)));
  dir.Write("class/carol.OBJ", " 130\n 330\n");
  dir.Write("class/.alice.OBJ", "hidden, as from the shell's *.OBJ");
  dir.Write("class/notes.txt", "not a program file");
  dir.Write("class/sub.OBJ/deep.OBJ", "not directly in the folder");
  std::filesystem::create_directory(dir.File("empty"));
  const std::string extra = WriteProgram("extra.OBJ", kSum);

  const std::string f = folder.string() + "/";
  ProcessResult run = RunVeldanRun({"--check", cases, folder.string(), extra, dir.File("empty")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "veldan-run: " + f + "carol.OBJ: Input past end of file\n"
                     "veldan-run: " + f + "carol.OBJ: hint: the file has LF line ends; program "
                     "files end each line with CR LF\n"
                     "veldan-run: " + dir.File("empty") +
                     ": no program file or source (*.OBJ, *.vas) in the folder\n");
  // Every entry is in the report, and a line of its own says where each stands.
  std::vector<std::string> standings;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": PASS ") == std::string::npos && line.find(": FAIL ") == std::string::npos &&
        line.find(": hint: ") == std::string::npos)
      standings.push_back(line);
  }
  EXPECT_EQ(standings, (std::vector<std::string>{
                           f + ".alice.OBJ: SKIPPED a hidden file",
                           f + "Zed.Obj: PASSED 2 passed, 0 failed, 2 of 2 points",
                           f + "alice.OBJ: PASSED 2 passed, 0 failed, 2 of 2 points",
                           f + "bob.obj: FAILED 0 passed, 2 failed, 0 of 2 points",
                           f + "carol.OBJ: not graded: Input past end of file",
                           f + "carol.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 2 points",
                           f + "notes.txt: SKIPPED not a program file or source (*.OBJ, *.vas)",
                           f + "sub.OBJ: SKIPPED a folder",
                           extra + ": PASSED 2 passed, 0 failed, 2 of 2 points",
                           dir.File("empty") + ": not graded: no program file or source (*.OBJ, "
                                               "*.vas) in the folder",
                           dir.File("empty") + ": NOT GRADED 0 passed, 2 failed, 0 of 2 points",
                           "6 submissions: 3 passed every case, 1 failed some, 2 not graded, "
                           "3 skipped",
                       }));

  // The report is the grading library's, to the byte, in every format: what another
  // host (the page) gives for the same files is what veldan-run prints.
  std::vector<GradingCase> parsed;
  ASSERT_TRUE(ParseCaseFile(kSumCases, parsed).empty());
  std::vector<FileResult> files;
  files.push_back(Skipped(f + ".alice.OBJ", "a hidden file"));
  for (const char* name : {"Zed.Obj", "alice.OBJ", "bob.obj", "carol.OBJ"}) {
    files.push_back(GradeProgram(f + name, dir.Read(std::string("class/") + name), parsed,
                                 kDefaultMaxSteps));
  }
  files.push_back(Skipped(f + "notes.txt", "not a program file or source (*.OBJ, *.vas)"));
  files.push_back(Skipped(f + "sub.OBJ", "a folder"));
  files.push_back(GradeProgram(extra, dir.Read("extra.OBJ"), parsed, kDefaultMaxSteps));
  files.push_back(NotGraded(dir.File("empty"),
                            "no program file or source (*.OBJ, *.vas) in the folder", parsed));
  EXPECT_EQ(run.out, GradingReport(ReportFormat::kText, cases, files));
  for (const auto& [format, value] :
       {std::pair{"json", ReportFormat::kJson}, std::pair{"csv", ReportFormat::kCsv},
        std::pair{"gradebook", ReportFormat::kGradebook}, std::pair{"tap", ReportFormat::kTap},
        std::pair{"junit", ReportFormat::kJunit}}) {
    run = RunVeldanRun({"--format", format, "--check", cases, folder.string(), extra,
                        dir.File("empty")});
    EXPECT_EQ(run.out, GradingReport(value, cases, files)) << format;
  }
}

TEST_F(RunnerProcessTest, CheckReportIsWholeAndRawBytesNeverReachTheTerminal) {
  // A NUL in a case's name, escape sequences and a line feed in a file's name.
  const std::string cases =
      dir.Write("c.cases", "case one\0two\noutput 9\ncase three\noutput 9\n"s);
  const std::string forger = WriteProgram("x.OBJ: 5 passed, 0 failed\nmallory\x1b[2J.OBJ", kSum);
  const std::string shown = dir.File("x.OBJ: 5 passed, 0 failed\\x0Amallory\\x1B[2J.OBJ");
  ProcessResult run = RunVeldanRun({"--check", cases, forger});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, shown + ": FAIL one\\x00two: out of input at box 0\n" + shown +
                         ": FAIL three: out of input at box 0\n" + shown +
                         ": FAILED 0 passed, 2 failed, 0 of 2 points\n"
                         "1 submission: 0 passed every case, 1 failed some, 0 not graded, "
                         "0 skipped\n");

  // In messages: a file's name, and an input that INP refused.
  run = RunVeldanRun({forger}, "7\0\x1b]0;x\x07"s);
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "veldan-run: box 0, step 1: input '7\\x00\\x1B]0;x\\x07' is not a number in "
                     "-999..9999\n");
  run = RunVeldanRun({forger + "\x9b"});
  EXPECT_EQ(run.err, "veldan-run: " + shown + "\\x9B: File not found\n");
}

TEST_F(RunnerProcessTest, AProgramFileThatEndsEarlyGetsAHintWhenTheCauseIsPlain) {
  std::string lf_lines;
  for (int k = 0; k < 100; ++k) lf_lines += "1000\n";
  const std::string lf = dir.Write("lf.OBJ", lf_lines);
  const std::string source = dir.Write("add.vas", "; adds\nstart: INP a\n  HLT\na: DAT 0\n");
  const std::string short_file = dir.Write("short.OBJ", "105\r\n0\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {lf, "hint: the file has LF line ends; program files end each line with CR LF\n"},
      {source, "hint: this looks like an assembler source: assemble it with veldan-asm\n"},
      {short_file, ""},
  };
  for (const auto& [path, hint] : cases) {
    const ProcessResult run = RunVeldanRun({path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "veldan-run: " + path + ": Input past end of file\n" +
                           (hint.empty() ? "" : "veldan-run: " + path + ": " + hint));
  }
}

TEST_F(RunnerProcessTest, TheGradingExampleMarksAFolderInOneCommandAsTheDocumentsShow) {
  const ProcessResult run = RunVeldanRun({"--check", "examples/grading/sum.cases",
                                          "examples/grading/students"},
                                         "", VELDAN_SOURCE_DIR);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  // The report as docs/teaching.md and docs/runner.md show it, line for line.
  for (const char* document : {"docs/teaching.md", "docs/runner.md"}) {
    std::ifstream file(std::string(VELDAN_SOURCE_DIR) + "/" + document);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("veldan-run --check examples/grading/sum.cases "
                              "examples/grading/students\n" + run.out),
              std::string::npos)
        << document << " does not show the report:\n" << run.out;
  }
}

// ---- A run's outputs as they come, its input as far as needed, and signals -------------

TEST_F(RunnerProcessTest, EachOutputGoesOutAtOnceAndASignalEndsTheRunWithAllWritten) {
  // OUT 50, then JMP 1 for ever: the output must reach a pipe while the run goes on.
  const std::string loop = WriteProgram("loop.OBJ", {{0, 250}, {1, 701}, {50, 42}});
  // INC 50, OUT 50, JMP 0: 1, 2, 3, ... as fast as the pipe takes them.
  const std::string count = WriteProgram("count.OBJ", {{0, 1250}, {1, 250}, {2, 700}});
  // OUT 50, INP 51: waits for input that does not come.
  const std::string wait = WriteProgram("wait.OBJ", {{0, 250}, {1, 151}, {50, 42}});
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    RunningProcess looping(VELDAN_RUN_BINARY, {"--max-steps=4000000000000", loop});
    ASSERT_TRUE(looping.ReadOutputUntil("42\n"));
    looping.Signal(signal);
    ProcessResult run = looping.Finish();
    EXPECT_EQ(run.signal, signal);
    EXPECT_EQ(run.out, "42\n");
    EXPECT_TRUE(run.err.starts_with("veldan-run: box 1, step ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(std::string(": stopped by ") + SignalName(signal) + "\n"))
        << run.err;

    RunningProcess counting(VELDAN_RUN_BINARY, {"--max-steps=4000000000000", count});
    ASSERT_TRUE(counting.ReadOutputUntil("\n1000\n"));
    counting.Signal(signal);
    run = counting.Finish();
    EXPECT_EQ(run.signal, signal);
    // Every value up to the last, each whole on its line, none lost in a buffer.
    std::istringstream values(run.out);
    int expected = 0;
    std::size_t lines = 0;
    for (std::string line; std::getline(values, line); ++lines) {
      expected = expected == 9999 ? -999 : expected + 1;
      ASSERT_EQ(line, std::to_string(expected));
    }
    EXPECT_TRUE(run.out.ends_with('\n'));
    EXPECT_GE(lines, 1000u);

    RunningProcess waiting(VELDAN_RUN_BINARY, {wait});
    ASSERT_TRUE(waiting.ReadOutputUntil("42\n"));  // written before INP waits
    waiting.Signal(signal);
    run = waiting.Finish();
    EXPECT_EQ(run.signal, signal);
    EXPECT_EQ(run.err, std::string("veldan-run: box 1, step 2: stopped by ") + SignalName(signal) +
                           "\n");
  }
}

TEST_F(RunnerProcessTest, ASignalIgnoredAtTheStartStaysIgnored) {
  // OUT 50, then JMP 1 for ever, under nohup: SIGHUP passes it by, SIGTERM ends it.
  const std::string loop = WriteProgram("loop.OBJ", {{0, 250}, {1, 701}, {50, 42}});
  RunningProcess looping("/usr/bin/nohup",
                         {VELDAN_RUN_BINARY, "--max-steps=4000000000000", loop});
  ASSERT_TRUE(looping.ReadOutputUntil("42\n"));
  looping.Signal(SIGHUP);
  looping.Signal(SIGTERM);
  const ProcessResult run = looping.Finish();
  EXPECT_EQ(run.signal, SIGTERM);
  EXPECT_TRUE(run.err.ends_with(": stopped by SIGTERM\n")) << run.err;
}

TEST_F(RunnerProcessTest, StandardInputIsReadOnlyAsFarAsINPNeeds) {
  // INP 50, OUT 50, HLT: one number, and whatever follows it is left for the next reader.
  const std::string program = WriteProgram("one.OBJ", {{0, 150}, {1, 250}});
  const std::string input = dir.Write("input.txt", "5\nXYZ\n");
  // A pipe: the shell's "veldan-run ...; cat" reading one pipe.
  ProcessResult run =
      RunProcess("/bin/sh", {"-c", "\"$0\" \"$1\"; cat", VELDAN_RUN_BINARY, program}, "5\nXYZ\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "5\nXYZ\n");
  // A regular file, read in blocks: what was read past the number is given back.
  run = RunProcess("/bin/sh", {"-c", "(\"$0\" \"$1\"; cat) < \"$2\"", VELDAN_RUN_BINARY, program,
                              input});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "5\nXYZ\n");
}

}  // namespace
}  // namespace veldan::testing
