// veldan-run as a process: its arguments, standard input, standard output, standard
// error and exit status, with program files and case files in a scratch directory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/version.h"
#include "files/program_format.h"
#include "json_reader.h"
#include "process.h"
#include "scratch_directory.h"

namespace veldan::testing {
namespace {

// Runs veldan-run with `args`, in `directory` unless it is "", with `input` on its
// standard input.
ProcessResult RunVeldanRun(const std::vector<std::string>& args, const std::string& input = "",
                           const std::string& directory = "") {
  return RunProcess(VELDAN_RUN_BINARY, args, input, directory);
}

ProgramWords Program(const std::map<int, int>& boxes) {
  ProgramWords words{};
  for (auto [box, word] : boxes) words[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  return words;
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

struct InstructionCase {
  const char* name;
  std::map<int, int> boxes;
  const char* input;  // for --input
  const char* out;
  int status;
  const char* err;  // after "veldan-run: "
  const char* max_steps = nullptr;
};

// LDA # ac, then the branch word at box 2: box 3 outputs 1 (not taken), box 6 outputs 2.
std::map<int, int> Branch(int word, int ac) {
  return {{0, 3}, {1, ac}, {2, word}, {3, 210}, {4, 0}, {6, 211}, {7, 0}, {10, 1}, {11, 2}};
}

TEST_F(RunnerProcessTest, EachInstructionItsOutputsStatusAndStop) {
  const std::string kAt = kOverflowText;
  // Box 00 holds INP 01 and box 02 JMP 00, so box 01 runs each word the input gives: JSR 00
  // pushes; INP 99, once the first push has overwritten box 99, puts JSR 99 back there;
  // 97 more pushes, and JSR 99 with SP 1 leaves PC at box 99 with a full stack.
  std::string fill_then_jsr_99 = "800,199,899";
  for (int push = 0; push < 97; ++push) fill_then_jsr_99 += ",800";
  fill_then_jsr_99 += ",899";
  const InstructionCase cases[] = {
      {"HLT", {}, "", "", 0, "box 0, step 1: halt"},
      {"illegal 7", {{0, 7}}, "", "", 1, "box 0, step 1: word 7 is no instruction"},
      {"illegal negative", {{0, -1}}, "", "", 1, "box 0, step 1: word -1 is no instruction"},
      {"illegal 1400", {{0, 1400}}, "", "", 1, "box 0, step 1: word 1400 is no instruction"},
      {"JSR and RTS", {{0, 810}, {1, 220}, {2, 0}, {10, 2}, {20, 5}}, "", "5\n", 0,
       "box 2, step 4: halt"},
      {"RTS on an empty stack", {{0, 2}}, "", "", 1, "box 0, step 1: RTS with an empty stack"},
      {"RTS popping 150", {{0, 810}, {10, 3}, {11, 150}, {12, 499}, {13, 2}}, "", "", 1,
       "box 13, step 4: RTS to 150, which is no box"},
      {"RTS popping -1", {{0, 810}, {10, 3}, {11, -1}, {12, 499}, {13, 2}}, "", "", 1,
       "box 13, step 4: RTS to -1, which is no box"},
      {"LDA #", {{0, 3}, {1, 42}, {2, 410}, {3, 210}}, "", "42\n", 0, "box 4, step 4: halt"},
      {"LDA # at box 98", {{0, 798}, {98, 3}, {99, 7}}, "", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"LDA # at box 99", {{0, 799}, {99, 3}}, "", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"ADD # wraps past 9999", {{0, 3}, {1, 9999}, {2, 5}, {3, 1}, {4, 410}, {5, 210}}, "",
       "-999\n", 0, "box 6, step 5: halt"},
      {"SUB # wraps below -999", {{0, 3}, {1, -999}, {2, 6}, {3, 1}, {4, 410}, {5, 210}}, "",
       "9999\n", 0, "box 6, step 5: halt"},
      {"ADD # at box 99", {{0, 799}, {99, 5}}, "", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"LDA and STA", {{0, 310}, {1, 411}, {2, 211}, {10, 77}}, "", "77\n", 0,
       "box 3, step 4: halt"},
      {"STA at box 99", {{0, 799}, {99, 411}}, "", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"ADD wraps", {{0, 3}, {1, 9999}, {2, 510}, {3, 411}, {4, 211}, {10, 1}}, "", "-999\n", 0,
       "box 5, step 5: halt"},
      {"ADD", {{0, 3}, {1, -30}, {2, 510}, {3, 411}, {4, 211}, {10, 25}}, "", "-5\n", 0,
       "box 5, step 5: halt"},
      {"SUB wraps", {{0, 3}, {1, -999}, {2, 610}, {3, 411}, {4, 211}, {10, 1}}, "", "9999\n", 0,
       "box 5, step 5: halt"},
      {"SUB below zero", {{0, 610}, {1, 411}, {2, 211}, {10, 1}}, "", "-1\n", 0,
       "box 3, step 4: halt"},
      {"JMP", {{0, 742}, {42, 250}, {50, 7}}, "", "7\n", 0, "box 43, step 3: halt"},
      {"JMP to itself", {{0, 700}}, "", "", 3, "box 0, step 50: stopped by the step limit", "50"},
      {"JSR pushes the return box", {{0, 850}, {50, 299}}, "", "1\n", 0, "box 51, step 3: halt"},
      {"JSR at box 99", {{0, 799}, {99, 850}}, "", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"JSR with a full stack", {{0, 800}}, "", "", 1, "box 0, step 100: JSR with a full stack"},
      {"JSR at box 99 with a full stack", {{0, 101}, {2, 700}}, fill_then_jsr_99.c_str(), "", 1,
       "box 99, step 202: PC cannot move past box 99"},
      {"BMI not taken at 0", Branch(906, 0), "", "1\n", 0, "box 4, step 4: halt"},
      {"BMI taken", Branch(906, -1), "", "2\n", 0, "box 7, step 4: halt"},
      {"BEQ taken at 0", Branch(1006, 0), "", "2\n", 0, "box 7, step 4: halt"},
      {"BEQ not taken", Branch(1006, 4), "", "1\n", 0, "box 4, step 4: halt"},
      {"BPL taken at 0", Branch(1106, 0), "", "2\n", 0, "box 7, step 4: halt"},
      {"BPL not taken", Branch(1106, -4), "", "1\n", 0, "box 4, step 4: halt"},
      {"branch not taken at 99", {{0, 3}, {1, -4}, {2, 799}, {99, 1130}}, "", "", 1,
       "box 99, step 3: PC cannot move past box 99"},
      {"INC", {{0, 1210}, {1, 210}, {10, 5}}, "", "6\n", 0, "box 2, step 3: halt"},
      {"INC wraps 9999", {{0, 1210}, {1, 210}, {10, 9999}}, "", "-999\n", 0, "box 2, step 3: halt"},
      {"DEC", {{0, 1310}, {1, 210}}, "", "-1\n", 0, "box 2, step 3: halt"},
      {"DEC wraps -999", {{0, 1310}, {1, 210}, {10, -999}}, "", "9999\n", 0, "box 2, step 3: halt"},
      {"DEC to -32768", {{0, 1310}, {1, 210}, {10, -32767}}, "", "-32768\n", 0,
       "box 2, step 3: halt"},
      {"ADD of loaded values", {{0, 3}, {1, 5}, {2, 510}, {3, 411}, {4, 211}, {10, 20000}}, "",
       "9006\n", 0, "box 5, step 5: halt"},
      {"ADD to -32768, folded", {{0, 3}, {1, -30000}, {2, 510}, {3, 411}, {4, 211}, {10, -2768}},
       "", "-21769\n", 0, "box 5, step 5: halt"},
      {"INC of a loaded value", {{0, 1210}, {1, 210}, {10, 20000}}, "", "20001\n", 0,
       "box 2, step 3: halt"},
      {"OUT of a loaded value", {{0, 210}, {10, -32768}}, "", "-32768\n", 0, "box 1, step 2: halt"},
      {"INP and OUT", {{0, 110}, {1, 210}}, "-25", "-25\n", 0, "box 2, step 3: halt"},
      {"INP at box 99", {{0, 799}, {99, 150}}, "8", "", 1,
       "box 99, step 2: PC cannot move past box 99"},
      {"INP with no input", {{0, 110}}, "", "", 4, "box 0, step 1: out of input"},
      {"INP of a word", {{0, 110}}, "x", "", 4,
       "box 0, step 1: input 'x' is not a number in -999..9999"},
      {"INP of 10000", {{0, 110}, {1, 110}}, "5,10000", "", 4,
       "box 1, step 2: input '10000' is not a number in -999..9999"},
  };
  for (const InstructionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = WriteProgram("p.OBJ", c.boxes);
    std::vector<std::string> args{"--input", c.input, program};
    if (c.max_steps != nullptr) args.insert(args.begin(), {"--max-steps", c.max_steps});
    const ProcessResult run = RunVeldanRun(args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, std::string("veldan-run: ") + c.err + "\n");
  }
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
  ProcessResult run = RunVeldanRun({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("Usage: veldan-run [OPTION]... FILE\n")) << run.out;
  for (const char* line : {"  --input LIST", "  --max-steps N", "  --trace", "  --dump FILE",
                           "  --check CASES", "  --json", "  0  halt", "  1  any other stop",
                           "  2  a bad command line", "  3  the step limit",
                           "  4  the input ran out", "  5  overflow"}) {
    EXPECT_NE(run.out.find(std::string("\n") + line), std::string::npos) << line;
  }

  run = RunVeldanRun({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("veldan-run ").append(kVersion) + "\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--nope", "x.OBJ"}, {"--max-steps", "many", "x.OBJ"},
        {"--input"}, {"a.OBJ", "b.OBJ"}, {"--json", "a.OBJ"}}) {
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

TEST_F(RunnerProcessTest, CheckPassesAndFailsEachFileInItsOwnBlock) {
  const std::string cases = dir.Write("sum.cases", kSumCases);
  const std::string right = WriteProgram("right.OBJ", kSum);
  const std::string wrong = WriteProgram("wrong.OBJ", WrongSum());

  ProcessResult run = RunVeldanRun({"--check", cases, right});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "PASS sums three\nPASS a lone zero\n" + right + ": 2 passed, 0 failed\n");

  run = RunVeldanRun({"--check", cases, wrong, right});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "FAIL sums three: output 1: expected 9, got 12\n"
            "FAIL a lone zero: out of input at box 0\n" +
                wrong + ": 0 passed, 2 failed\n" +
                "PASS sums three\nPASS a lone zero\n" + right + ": 2 passed, 0 failed\n");

  // A file that cannot be read is reported, and the others are graded all the same.
  const std::string absent = dir.File("absent.OBJ");
  run = RunVeldanRun({"--check", cases, absent, right});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: " + absent + ": File not found\n");
  EXPECT_EQ(run.out, absent + ": not graded: File not found\n" +
                         "PASS sums three\nPASS a lone zero\n" + right + ": 2 passed, 0 failed\n");
}

TEST_F(RunnerProcessTest, CheckStopsAProgramThatNeverHaltsAtTheLimit) {
  const std::string cases = dir.Write("c.cases", "case halts\noutput 1\ncase loops\nstop limit\n");
  const std::string program = WriteProgram("loop.OBJ", {{0, 700}});
  const ProcessResult run = RunVeldanRun({"--max-steps", "1000", "--check", cases, program});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "FAIL halts: stopped by the step limit at box 0\nPASS loops\n" + program +
                         ": 1 passed, 1 failed\n");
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
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "veldan-run: " + absent + ": File not found\n");
  const std::optional<Json> json = JsonReader::Parse(run.out);
  ASSERT_TRUE(json.has_value()) << run.out;
  const Json& root = *json;
  EXPECT_EQ(root["cases"].string, cases);
  EXPECT_EQ(root["passed"].number, 2);
  EXPECT_EQ(root["failed"].number, 2);
  const Json& files = root["files"];
  ASSERT_EQ(files.array.size(), 3u);
  EXPECT_EQ(files[0]["file"].string, right);
  EXPECT_EQ(files[0]["passed"].number, 2);
  EXPECT_EQ(files[1]["file"].string, wrong);
  EXPECT_EQ(files[1]["failed"].number, 2);
  const Json& failed = files[1]["cases"][1];
  EXPECT_EQ(failed["name"].string, "a lone zero");
  EXPECT_FALSE(failed["passed"].boolean);
  EXPECT_EQ(failed["difference"].string, "out of input at box 0");
  EXPECT_EQ(failed["stop"].string, "input");
  EXPECT_EQ(failed["box"].number, 0);
  EXPECT_EQ(failed["steps"].number, 7);
  EXPECT_EQ(files[2]["error"].string, "File not found");
  EXPECT_TRUE(files[2]["cases"].array.empty());
}

TEST_F(RunnerProcessTest, TheGradingExampleMarksAFolderInOneCommand) {
  const ProcessResult run = RunVeldanRun({"--check", "examples/grading/sum.cases",
                                     "examples/grading/students/alice.OBJ",
                                     "examples/grading/students/bob.OBJ"},
                                    "", VELDAN_SOURCE_DIR);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "PASS sums three numbers\n"
            "PASS a lone zero\n"
            "PASS the sum wraps past 9999\n"
            "PASS reads nothing after the zero\n"
            "examples/grading/students/alice.OBJ: 4 passed, 0 failed\n"
            "FAIL sums three numbers: output 1: expected 9, got 12\n"
            "FAIL a lone zero: out of input at box 0\n"
            "FAIL the sum wraps past 9999: out of input at box 0\n"
            "FAIL reads nothing after the zero: out of input at box 0\n"
            "examples/grading/students/bob.OBJ: 0 passed, 4 failed\n");
}

}  // namespace
}  // namespace veldan::testing
