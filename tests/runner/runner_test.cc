// The runner's library: input numbers, case files, runs with their stops and traces,
// grading with its first difference, and the JSON report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/case_file.h"
#include "runner/grading.h"
#include "runner/numbers.h"
#include "runner/program_run.h"
#include "support/runner_support.h"

namespace veldan::testing {
namespace {

using namespace std::string_literals;

// Reads numbers from a source until it gives no number; a refused text shows as "!text".
std::vector<std::string> Drain(NumberSource& source) {
  std::vector<std::string> got;
  for (;;) {
    Word v = 0;
    std::string text;
    const InputAnswer answer = source.Next(v, text);
    if (answer == InputAnswer::kEnd) return got;
    got.push_back(answer == InputAnswer::kNumber ? std::to_string(v) : "!" + text);
  }
}

TEST(InputNumbers, TakeWholeNumbersThatTheEntryFieldCouldGive) {
  struct Case {
    const char* text;
    bool good;
    int value;
  };
  const Case cases[] = {
      {"5", true, 5},       {"-999", true, -999}, {"9999", true, 9999}, {"0007", true, 7},
      {"-0", true, 0},      {"10000", false, 0},  {"-1000", false, 0},  {"+5", false, 0},
      {"5x", false, 0},     {"", false, 0},       {"-", false, 0},      {"1.5", false, 0},
      {"&H10", false, 0},   {"1e3", false, 0},    {"--5", false, 0},
      {"00000000000000000000001", true, 1},  {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    Word v = 1234;
    EXPECT_EQ(ParseInputNumber(c.text, v), c.good) << c.text;
    EXPECT_EQ(v, c.good ? c.value : 1234) << c.text;
  }
}

TEST(InputNumbers, SplitAtBlanksCommasAndLineEnds) {
  InputNumbers text(" 5, 7\n-3\r\n\t,,12  ");
  EXPECT_EQ(Drain(text), (std::vector<std::string>{"5", "7", "-3", "12"}));
  InputNumbers refused("5 abc 10000 7");
  EXPECT_EQ(Drain(refused), (std::vector<std::string>{"5", "!abc", "!10000", "7"}));
  InputNumbers empty(" ,\n ");
  EXPECT_TRUE(Drain(empty).empty());
  InputNumbers long_text(std::string(60, '1'));
  EXPECT_EQ(Drain(long_text), (std::vector<std::string>{std::string("!").append(40, '1') + "..."}));
}

// Bytes of a text, counting how many were taken.
class CountedBytes final : public InputBytes {
 public:
  explicit CountedBytes(std::string text) : text_(std::move(text)) {}
  int Get() override {
    if (taken == text_.size()) return -1;
    return static_cast<unsigned char>(text_[taken++]);
  }
  std::size_t taken = 0;

 private:
  std::string text_;
};

TEST(InputNumbers, ReadBytesOnlyAsFarAsEachNumberNeeds) {
  CountedBytes bytes("5 7\n-3\nrest");
  InputNumbers input(bytes);
  Word v = 0;
  std::string text;
  ASSERT_EQ(input.Next(v, text), InputAnswer::kNumber);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(bytes.taken, 2u);  // the number and the blank that ended it
  ASSERT_EQ(input.Next(v, text), InputAnswer::kNumber);
  ASSERT_EQ(input.Next(v, text), InputAnswer::kNumber);
  EXPECT_EQ(v, -3);
  EXPECT_EQ(bytes.taken, 7u);
  EXPECT_EQ(input.Next(v, text), InputAnswer::kNotANumber);
  EXPECT_EQ(text, "rest");
  EXPECT_EQ(input.Next(v, text), InputAnswer::kEnd);
}

// ---- Case files --------------------------------------------------------------------------

TEST(CaseFile, ReadsEveryDirective) {
  const char* text =
      "# marks for the adder\r\n"
      "\r\n"
      "case adds two numbers        # a comment\r\n"
      "input 5\r\n"
      "input 7, -999\r\n"
      "output 12\n"
      "output 13 -32768 32767\n"
      "ac 12\n"
      "box 16 12\n"
      "box 0 -5\n"
      "stop overflow\n"
      "points 3\n"
      "steps 500\n"
      "  case   second one  \n"
      "case third\n"
      "stop input\n"
      "points 0\n";
  std::vector<GradingCase> cases;
  EXPECT_TRUE(ParseCaseFile(text, cases).empty());
  ASSERT_EQ(cases.size(), 3u);
  const GradingCase& first = cases[0];
  EXPECT_EQ(first.name, "adds two numbers");
  EXPECT_EQ(first.line, 3);
  EXPECT_EQ(first.inputs, (std::vector<Word>{5, 7, -999}));
  EXPECT_EQ(first.outputs, (std::vector<Word>{12, 13, -32768, 32767}));
  EXPECT_EQ(first.ac, std::optional<Word>(12));
  ASSERT_EQ(first.boxes.size(), 2u);
  EXPECT_EQ(first.boxes[0].box, 16);
  EXPECT_EQ(first.boxes[0].value, 12);
  EXPECT_EQ(first.boxes[1].box, 0);
  EXPECT_EQ(first.boxes[1].value, -5);
  EXPECT_EQ(first.stop, StopKind::kOverflow);
  EXPECT_EQ(first.points, 3);
  EXPECT_EQ(first.steps, std::optional<std::uint64_t>(500));

  const GradingCase& second = cases[1];
  EXPECT_EQ(second.name, "second one");
  EXPECT_EQ(second.line, 14);
  EXPECT_TRUE(second.inputs.empty());
  EXPECT_TRUE(second.outputs.empty());
  EXPECT_FALSE(second.ac.has_value());
  EXPECT_TRUE(second.boxes.empty());
  EXPECT_EQ(second.stop, StopKind::kHalt);
  EXPECT_EQ(second.points, 1);
  EXPECT_FALSE(second.steps.has_value());
  EXPECT_EQ(cases[2].stop, StopKind::kInput);
  EXPECT_EQ(cases[2].points, 0);

  // Printed back, the cases read back the same.
  std::vector<GradingCase> again;
  EXPECT_TRUE(ParseCaseFile(CaseFileText(cases), again).empty()) << CaseFileText(cases);
  ASSERT_EQ(again.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_TRUE(again[k].SameAs(cases[k])) << k;
}

TEST(CaseFile, ReadsTheLineEndsAndMarksOfOtherEditors) {
  const std::string lines = "case a\ninput 5\noutput 5\n";
  std::string crlf;
  for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {lines, crlf, "\xEF\xBB\xBF" + lines, "\xEF\xBB\xBF" + crlf,
                                  lines.substr(0, lines.size() - 1) + "\r"}) {
    std::vector<GradingCase> cases;
    EXPECT_TRUE(ParseCaseFile(text, cases).empty()) << text;
    ASSERT_EQ(cases.size(), 1u) << text;
    EXPECT_EQ(cases[0].name, "a");
    EXPECT_EQ(cases[0].inputs, std::vector<Word>{5});
    EXPECT_EQ(cases[0].outputs, std::vector<Word>{5});
  }
}

TEST(CaseFile, ReportsEveryFaultWithItsLine) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> faults;
  };
  const Case cases[] = {
      {"case a\ninptu 5\n", {{2, "unknown directive 'inptu'"}}},
      {"case a\nInput 5\n", {{2, "unknown directive 'Input'"}}},
      {"case a\ninput 5 10000 -1000\n",
       {{2, "10000 is outside -999..9999"}, {2, "-1000 is outside -999..9999"}}},
      {"case a\ninput 5x\n", {{2, "'5x' is not a number"}}},
      {"case a\noutput 32768\n", {{2, "32768 is outside -32768..32767"}}},
      {"case a\nac -32769\n", {{2, "-32769 is outside -32768..32767"}}},
      {"case a\nac 1 2\n", {{2, "ac takes one number"}}},
      {"case a\nac 1\nac 2\n", {{3, "a second ac in case 'a'"}}},
      {"case a\nbox 100 1\n", {{2, "100 is outside 0..99"}}},
      {"case a\nbox 5\n", {{2, "box takes a box number and a value"}}},
      {"case a\nbox 5 1\nbox 5 2\n", {{3, "a second box 5 in case 'a'"}}},
      {"case a\nstop never\n", {{2, "stop takes one of halt, machine, limit, overflow, input"}}},
      {"case a\nstop halt\nstop limit\n", {{3, "a second stop in case 'a'"}}},
      {"input 5\ncase a\n", {{1, "'input' before the first case"}}},
      {"case\ninput 5\ncase b\n", {{1, "case without a name"}}},
      {"case a\ncase b\ncase a\n", {{3, "case 'a' is already named on line 1"}}},
      {"# nothing\n\n", {{0, "no case in the file"}}},
      {"", {{0, "no case in the file"}}},
      {"case a\npoints 2\npoints 3\n", {{3, "a second points in case 'a'"}}},
      {"case a\npoints -1\npoints 1000001\npoints 1 2\n",
       {{2, "-1 is outside 0..1000000"},
        {3, "1000001 is outside 0..1000000"},
        {4, "points takes one number"}}},
      {"case a\nsteps 0\nsteps 1e6\nsteps\nsteps 10\nsteps 20\n",
       {{2, "steps takes a whole number from 1, not '0'"},
        {3, "steps takes a whole number from 1, not '1e6'"},
        {4, "steps takes a whole number from 1, not ''"},
        {6, "a second steps in case 'a'"}}},
      {"case a\ninput 5\routput 5\n", {{2, "a CR inside the line; lines end in LF or CR LF"}}},
      {"case a\ninput 5 # five\rsix\n", {{2, "a CR inside the line; lines end in LF or CR LF"}}},
      {"case a\rinput 5\routput 5\r",
       {{0, "the lines end in CR alone; save the case file with LF or CR LF line ends"}}},
      {"\xFF\xFE" "c\0a\0s\0e\0"s, {{0, "UTF-16 text; save the case file as UTF-8"}}},
      {"\xFE\xFF\0c\0a\0s\0e"s, {{0, "UTF-16 text; save the case file as UTF-8"}}},
      {"c\0a\0s\0e\0"s, {{0, "UTF-16 text; save the case file as UTF-8"}}},
      {"\0c\0a\0s\0e"s, {{0, "UTF-16 text; save the case file as UTF-8"}}},
      {"case a\nfoo\ninput x\ncase\nbar\n",
       {{2, "unknown directive 'foo'"}, {3, "'x' is not a number"}, {4, "case without a name"},
        {5, "unknown directive 'bar'"}}},
  };
  for (const Case& c : cases) {
    std::vector<GradingCase> read;
    std::vector<std::pair<int, std::string>> faults;
    for (const Diagnostic& e : ParseCaseFile(c.text, read)) {
      faults.emplace_back(e.line, e.message);
    }
    EXPECT_EQ(faults, c.faults) << c.text;
  }
}

TEST(CaseFile, FindsTheOneNameGivenTwiceAmongFourHundredThousandCases) {
  // A scan of every earlier name for each case would take hours here (the test command's
  // timeout ends it); a lookup by name takes a moment.
  std::string text;
  for (int k = 0; k < 400000; ++k) text += "case c" + std::to_string(k) + "\n";
  text += "case c123456\n";
  std::vector<GradingCase> cases;
  const std::vector<Diagnostic> faults = ParseCaseFile(text, cases);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].line, 400001);
  EXPECT_EQ(faults[0].message, "case 'c123456' is already named on line 123457");
}

TEST(CaseFile, FaultsAreWrittenWithTheFileAndLineAndNoRawByte) {
  EXPECT_EQ(CaseFileFaultText("lab\n1.cases", {{0, 0, "UTF-16 text; save the case file as UTF-8"},
                                               {7, 0, "unknown directive 'a\0\x1b'"s}}),
            "lab\\x0A1.cases: UTF-16 text; save the case file as UTF-8\n"
            "lab\\x0A1.cases:7: unknown directive 'a\\x00\\x1B'\n");
}

// ---- Runs --------------------------------------------------------------------------------

class CollectedOutput final : public OutputSink {
 public:
  void Put(Word value) override { values.push_back(value); }
  std::vector<Word> values;
};

TEST(RunProgram, CountsEveryStepAndStopsAtTheLimit) {
  // 0: JMP 0, forever.
  MachineState m = StartMachine(Program({{0, 700}}));
  InputNumbers input("");
  CollectedOutput output;
  RunEnd end = RunProgram(m, input, output, 1000, nullptr);
  EXPECT_EQ(end.kind, StopKind::kLimit);
  EXPECT_EQ(end.stop, Stop::kLimit);
  EXPECT_EQ(end.steps, 1000u);
  EXPECT_EQ(end.box, 0);
  EXPECT_EQ(end.what, "stopped by the step limit");
  EXPECT_EQ(StopMessage(end), "veldan-run: box 0, step 1000: stopped by the step limit");
  EXPECT_EQ(StopAtBox(end), "stopped by the step limit at box 0");
  EXPECT_EQ(StopStatus(end.kind), 3);
}

TEST(RunProgram, TraceWritesALinePerStepWithTheBoxWritten) {
  // A subroutine stores 7 into box 20; back in the main line, OUT 20 and a halt.
  MachineState m = StartMachine(Program(
      {{0, 805}, {1, 220}, {2, 0}, {5, 3}, {6, 7}, {7, 420}, {8, 2}, {99, 5}}));
  InputNumbers input("");
  CollectedOutput output;
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* trace = ::open_memstream(&bytes, &size);
  ASSERT_NE(trace, nullptr);
  const RunEnd end = RunProgram(m, input, output, 100, trace);
  std::fclose(trace);
  const std::string text(bytes, size);
  std::free(bytes);
  EXPECT_EQ(text,
            "       1   0:   805  JSR 5       AC     0  SP 98  box 99 = 1\n"
            "       2   5:     3  LDA # 7     AC     7  SP 98\n"
            "       3   7:   420  STA 20      AC     7  SP 98  box 20 = 7\n"
            "       4   8:     2  RTS         AC     7  SP 99\n"
            "       5   1:   220  OUT 20      AC     7  SP 99\n"
            "       6   2:     0  HLT         AC     7  SP 99\n");
  EXPECT_EQ(output.values, (std::vector<Word>{7}));
  EXPECT_EQ(end.kind, StopKind::kHalt);
  EXPECT_EQ(end.steps, 6u);
}

TEST(RunProgram, TraceNamesWhatCannotBeExecuted) {
  struct Case {
    std::map<int, int> boxes;
    int pc;
    const char* text;
  };
  const Case cases[] = {
      {{{40, 7}}, 40, "illegal"},       {{{40, -1}}, 40, "illegal"},
      {{{40, 0}}, 40, "HLT"},           {{{99, 3}}, 99, "LDA #"},
      {{{98, 6}, {99, -4}}, 98, "SUB # -4"}, {{{40, 1399}}, 40, "DEC 99"},
      {{{40, 100}}, 40, "INP 0"},
  };
  for (const Case& c : cases) {
    MachineState m = StartMachine(Program(c.boxes));
    m.PC = static_cast<std::int16_t>(c.pc);
    EXPECT_EQ(InstructionText(m), c.text);
  }
}

// ---- Grading -----------------------------------------------------------------------------

// Sum until zero: reads numbers into box 30 until a 0, adding them into box 31, then
// OUT 31 and a halt at box 8.
const ProgramWords kSum =
    Program({{0, 130}, {1, 330}, {2, 1007}, {3, 531}, {4, 431}, {5, 700}, {7, 231}, {8, 0}});
// OUT 10 and JMP 0, forever; box 10 holds 4.
const ProgramWords kChatter = Program({{0, 210}, {1, 700}, {10, 4}});

GradingCase Expect(std::vector<Word> inputs, std::vector<Word> outputs,
                   StopKind stop = StopKind::kHalt) {
  GradingCase c;
  c.name = "case";
  c.inputs = std::move(inputs);
  c.outputs = std::move(outputs);
  c.stop = stop;
  return c;
}

GradingCase WithSteps(GradingCase c, std::uint64_t steps) {
  c.steps = steps;
  return c;
}

TEST(RunCase, ReportsTheFirstDifference) {
  GradingCase with_ac = Expect({5, 7, -3, 0}, {9});
  with_ac.ac = 5;
  GradingCase with_boxes = Expect({5, 7, -3, 0}, {9});
  with_boxes.boxes = {{30, 0}, {31, 8}, {32, 1}};
  GradingCase all_good = Expect({5, 7, -3, 0}, {9});
  all_good.ac = 0;
  all_good.boxes = {{30, 0}, {31, 9}};
  GradingCase wrong_output_and_ac = Expect({5, 0}, {6});
  wrong_output_and_ac.ac = 1;

  struct Case {
    const char* name;
    const ProgramWords& program;
    GradingCase expected;
    std::uint64_t max_steps;
    const char* difference;
  };
  const Case cases[] = {
      {"all good", kSum, all_good, 1000, ""},
      {"wrong output", kSum, Expect({5, 7, -3, 0}, {10}), 1000, "output 1: expected 10, got 9"},
      {"one output too many", kSum, Expect({5, 0}, {}), 1000, "unexpected output 1: 5"},
      {"missing output", kSum, Expect({5, 0}, {5, 12}), 1000, "missing output 2: expected 12"},
      {"ac", kSum, with_ac, 1000, "ac: expected 5, got 0"},
      {"first box that differs", kSum, with_boxes, 1000, "box 31: expected 8, got 9"},
      {"output before ac", kSum, wrong_output_and_ac, 1000, "output 1: expected 6, got 5"},
      {"out of input", kSum, Expect({5}, {5}), 1000, "out of input at box 0"},
      {"halt where the limit was expected", kSum, Expect({0}, {0}, StopKind::kLimit), 1000,
       "halt at box 8, expected the step limit"},
      {"the limit before a missing output", kChatter, Expect({}, {4, 4, 4}), 4,
       "stopped by the step limit at box 0"},
      {"an output before the limit", kChatter, Expect({}, {4, 5}), 100,
       "output 2: expected 5, got 4"},
      {"outputs then the limit, as expected", kChatter,
       Expect({}, {4, 4, 4, 4, 4}, StopKind::kLimit), 10, ""},
      {"one output past the expected", kChatter, Expect({}, {4, 4}, StopKind::kLimit), 10,
       "unexpected output 3: 4"},
      {"overflow expected", Program({{0, 310}, {1, 5}, {2, 1}, {10, 32767}}),
       Expect({}, {}, StopKind::kOverflow), 100, ""},
      {"overflow", Program({{0, 310}, {1, 5}, {2, 1}, {10, 32767}}), Expect({}, {}), 100,
       "overflow at box 1"},
      {"machine stop expected", Program({{0, 7}}), Expect({}, {}, StopKind::kMachine), 100, ""},
      {"machine stop", Program({{0, 7}}), Expect({}, {}), 100, "word 7 is no instruction at box 0"},
      {"input running out, as expected", kSum, Expect({1, 2}, {}, StopKind::kInput), 100, ""},
      {"the case's own step limit in place of the one given", kChatter,
       WithSteps(Expect({}, {4, 4}, StopKind::kLimit), 4), 1000, ""},
  };
  for (const Case& c : cases) {
    const CaseResult result = RunCase(c.program, c.expected, c.max_steps);
    EXPECT_EQ(result.difference, c.difference) << c.name;
    EXPECT_EQ(result.passed(), std::string(c.difference).empty()) << c.name;
  }
}

TEST(RunCase, EachCaseStartsFromTheProgramAsRead) {
  // INC 10 and OUT 10: a case that ran before must leave nothing behind.
  const ProgramWords program = Program({{0, 1210}, {1, 210}, {10, 41}});
  const GradingCase c = Expect({}, {42});
  EXPECT_TRUE(RunCase(program, c, 100).passed());
  EXPECT_TRUE(RunCase(program, c, 100).passed());
}

TEST(RunCase, KeepsTheFirstThousandOutputs) {
  const CaseResult result = RunCase(kChatter, Expect({}, {}, StopKind::kLimit), 5000);
  EXPECT_EQ(result.outputs, std::vector<Word>(kKeptOutputs, 4));
  EXPECT_EQ(RunCase(kSum, Expect({5, 7, -3, 0}, {}), 1000).outputs, std::vector<Word>{9});
}

// The sum with BMI where BEQ belongs: it stops its loop on a negative number only.
const ProgramWords kWrongSum =
    Program({{0, 130}, {1, 330}, {2, 907}, {3, 531}, {4, 431}, {5, 700}, {7, 231}, {8, 0}});

// Two cases worth 3 points: the sum (2 points) and running out of input.
std::vector<GradingCase> SumCases() {
  std::vector<GradingCase> cases = {Expect({5, 7, -3, 0}, {9}), Expect({5}, {}, StopKind::kInput)};
  cases[0].name = "sums";
  cases[0].points = 2;
  cases[1].name = "runs out";
  return cases;
}

TEST(GradeProgram, TellsEachCaseAsItIsDoneAndNoneForAFileNotGraded) {
  const std::vector<GradingCase> cases = SumCases();
  std::vector<std::string> done;
  const CaseDone note = [&done](const CaseResult& c) {
    done.push_back(c.name + (c.passed() ? " passed" : " failed"));
  };
  GradeProgram("wrong.OBJ", ProgramText(kWrongSum), cases, 1000, nullptr, note);
  EXPECT_EQ(done, (std::vector<std::string>{"sums failed", "runs out passed"}));
  GradeProgram("short.OBJ", "130\n330\n", cases, 1000, nullptr, note);
  EXPECT_EQ(done.size(), 2u);
}

TEST(GradingReport, TextNamesTheFileOnEveryLineAndCountsAFileNotGradedAsFailing) {
  const std::vector<GradingCase> cases = SumCases();
  const std::vector<FileResult> files = {
      GradeProgram("right.OBJ", ProgramText(kSum), cases, 1000),
      GradeProgram("wrong.OBJ", ProgramText(kWrongSum), cases, 1000),
      NotGraded("gone.OBJ", "File not found", cases),
      GradeProgram("short.OBJ", "130\n330\n", cases, 1000),
  };
  EXPECT_EQ(GradingReport(ReportFormat::kText, "sum.cases", files),
            "right.OBJ: PASS sums\n"
            "right.OBJ: PASS runs out\n"
            "right.OBJ: PASSED 2 passed, 0 failed, 3 of 3 points\n"
            "wrong.OBJ: FAIL sums: output 1: expected 9, got 12\n"
            "wrong.OBJ: PASS runs out\n"
            "wrong.OBJ: FAILED 1 passed, 1 failed, 1 of 3 points\n"
            "gone.OBJ: not graded: File not found\n"
            "gone.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points\n"
            "short.OBJ: not graded: Input past end of file\n"
            "short.OBJ: hint: the file has LF line ends; program files end each line with CR LF\n"
            "short.OBJ: NOT GRADED 0 passed, 2 failed, 0 of 3 points\n"
            "4 submissions: 1 passed every case, 1 failed some, 2 not graded, 0 skipped\n");
  EXPECT_EQ(files[3].hint, "the file has LF line ends; program files end each line with CR LF");
  EXPECT_EQ(GradingStatus(files), 1);
  EXPECT_EQ(GradingStatus({files[0]}), 0);
  EXPECT_EQ(GradingStatus({files[2]}), 1);
  EXPECT_EQ(GradingSummary({files[0], Skipped("notes.txt", "not a program file or source")}),
            "1 submission: 1 passed every case, 0 failed some, 0 not graded, 1 skipped\n");
}

TEST(GradingReport, TextShowsEveryByteOfANameAndNoLineCanBeForged) {
  std::vector<GradingCase> cases = SumCases();
  cases[0].name = "nul\0here"s;
  cases[1].name = "clear\x1b[2J";
  const std::string forger = "x.OBJ: 2 passed, 0 failed, 3 of 3 points\nmallory.OBJ";
  const std::string text = GradingReport(
      ReportFormat::kText, "c", {GradeProgram(forger, ProgramText(kSum), cases, 1000)});
  const std::string shown = "x.OBJ: 2 passed, 0 failed, 3 of 3 points\\x0Amallory.OBJ: ";
  EXPECT_EQ(text, shown + "PASS nul\\x00here\n" + shown + "PASS clear\\x1B[2J\n" + shown +
                      "PASSED 2 passed, 0 failed, 3 of 3 points\n"
                      "1 submission: 1 passed every case, 0 failed some, 0 not graded, 0 skipped\n");
}

TEST(GradingReport, JsonReadsBackWithEveryResult) {
  const std::string odd_name = "quote \" back\\slash tab\t bell\a caf\xc3\xa9 bad\xff\xc3";
  std::vector<GradingCase> cases = SumCases();
  cases[0].name = odd_name;
  std::vector<FileResult> files;
  files.push_back(GradeProgram("sum.OBJ", ProgramText(kWrongSum), cases, 1000));
  files.push_back(NotGraded("gone.OBJ", "File not found", cases));
  files.push_back(GradeProgram("add.vas", "  INP a\n  HLT\na: DAT 0\n", cases, 1000));

  const std::string text = GradingReport(ReportFormat::kJson, "my \"cases\"", files);
  ASSERT_EQ(text.back(), '\n');
  nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  ASSERT_FALSE(root.is_discarded()) << text;
  EXPECT_EQ(root["cases"], "my \"cases\"");
  EXPECT_EQ(root["passed"], 1);
  EXPECT_EQ(root["failed"], 5);
  EXPECT_EQ(root["not_graded"], 2);
  ASSERT_EQ(root["files"].size(), 3u);

  nlohmann::json& sum = root["files"][0];
  EXPECT_EQ(sum["file"], "sum.OBJ");
  EXPECT_TRUE(sum["error"].is_null());
  EXPECT_TRUE(sum["hint"].is_null());
  EXPECT_EQ(sum["passed"], 1);
  EXPECT_EQ(sum["failed"], 1);
  EXPECT_EQ(sum["points"], 1);
  EXPECT_EQ(sum["points_possible"], 3);
  ASSERT_EQ(sum["cases"].size(), 2u);
  nlohmann::json& first = sum["cases"][0];
  // Every byte shown, a backslash doubled: names that differ stay apart.
  EXPECT_EQ(first["name"], "quote \" back\\\\slash tab\\x09 bell\\x07 caf\xc3\xa9 bad\\xFF\\xC3");
  EXPECT_EQ(first["passed"], false);
  EXPECT_EQ(first["points"], 0);
  EXPECT_EQ(first["points_possible"], 2);
  EXPECT_EQ(first["difference"], "output 1: expected 9, got 12");
  EXPECT_EQ(first["stop"], "halt");
  EXPECT_EQ(first["box"], 8);
  EXPECT_EQ(first["steps"], 17);
  EXPECT_EQ(first["message"], "halt");
  EXPECT_EQ(first["outputs"], nlohmann::json::array({12}));
  nlohmann::json& second = sum["cases"][1];
  EXPECT_EQ(second["name"], "runs out");
  EXPECT_EQ(second["passed"], true);
  EXPECT_EQ(second["points"], 1);
  EXPECT_TRUE(second["difference"].is_null());
  EXPECT_EQ(second["stop"], "input");
  EXPECT_EQ(second["box"], 0);
  EXPECT_EQ(second["steps"], 7);
  EXPECT_EQ(second["message"], "out of input");
  EXPECT_EQ(second["outputs"], nlohmann::json::array());

  nlohmann::json& gone = root["files"][1];
  EXPECT_EQ(gone["error"], "File not found");
  EXPECT_EQ(gone["passed"], 0);
  EXPECT_EQ(gone["failed"], 2);
  EXPECT_EQ(gone["points_possible"], 3);
  EXPECT_EQ(gone["cases"], nlohmann::json::array());
  EXPECT_EQ(root["files"][2]["error"], "Input past end of file");
  EXPECT_EQ(root["files"][2]["hint"],
            "this looks like an assembler source: assemble it with veldan-asm");
}

TEST(GradingReport, CsvHasARowAFileAndCaseQuotedAsRfc4180Has) {
  std::vector<GradingCase> cases = SumCases();
  cases[0].name = "sums, \"three\"";
  const std::string text = GradingReport(
      ReportFormat::kCsv, "c",
      {GradeProgram("a\nb.OBJ", ProgramText(kWrongSum), cases, 1000),
       NotGraded("gone.OBJ", "File not found", cases)});
  EXPECT_EQ(text,
            "file,case,passed,points,difference\r\n"
            "a\\x0Ab.OBJ,\"sums, \"\"three\"\"\",false,0,\"output 1: expected 9, got 12\"\r\n"
            "a\\x0Ab.OBJ,runs out,true,1,\r\n"
            "gone.OBJ,,false,0,File not found\r\n");
}

// Parses `text` as one JSON string, as a strict reader does: UTF-8 checked.
std::optional<std::string> JsonStringValue(const std::string& text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_string()) return std::nullopt;
  return json.get<std::string>();
}

TEST(GradingReport, JsonStringsStayValidForAnyBytes) {
  // Overlong forms, surrogates, code points past U+10FFFF and cut sequences are replaced.
  const char* bad[] = {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                       "\xf5\x80\x80\x80", "\x80", "\xe2\x82"};
  for (const char* bytes : bad) {
    const std::optional<std::string> read = JsonStringValue(JsonString(bytes));
    ASSERT_TRUE(read.has_value()) << JsonString(bytes);
    EXPECT_EQ(read->find_first_not_of("\xef\xbf\xbd"), std::string::npos) << bytes;
  }
  const std::optional<std::string> good =
      JsonStringValue(JsonString("\xe2\x82\xac \xf0\x9f\x98\x80 \x7f\x01"));
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(*good, "\xe2\x82\xac \xf0\x9f\x98\x80 \x7f\x01");
}

TEST(GradingReport, JsonStringsEscapeEveryControlByteAndReadItBack) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  controls += '\x7f';
  for (char c : controls) {
    const std::string text = "a"s + c + "\xc3\xa9";
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
    EXPECT_EQ(JsonString(text), "\"a"s + escaped + "\xc3\xa9\"");
    EXPECT_EQ(JsonStringValue(JsonString(text)), text) << escaped;
  }
  // A line separator, NEL, a bidirectional control and U+FFFF: escaped in the JSON text
  // too, and read back as they were.
  const std::string separators = "a\xE2\x80\xA8" "b\xC2\x85" "c\xE2\x80\xAE" "d\xEF\xBF\xBF";
  EXPECT_EQ(JsonString(separators), "\"a\\u2028b\\u0085c\\u202ed\\uffff\"");
  EXPECT_EQ(JsonStringValue(JsonString(separators)), separators);
}

}  // namespace
}  // namespace veldan::testing
