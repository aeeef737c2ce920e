// The page's studio, natively: the assembly it hands the page with each error's note,
// grading that reads, refuses and tells what veldan-run reads, refuses and tells, the
// table of instructions it shows (the assembler's own), and an exercise read as the grader
// reads its case file.
#include "web/studio/studio.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "assembler/disassembler.h"
#include "files/file_error.h"
#include "files/program_format.h"
#include "support/runner_support.h"
#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

// The texts of the messages of an assembly or listing, in order.
std::vector<std::string> MessageTexts(const std::string& json) {
  std::vector<std::string> texts;
  const nlohmann::json parsed = nlohmann::json::parse(json);
  for (const auto& message : parsed.at("messages")) {
    texts.push_back(message.at("text"));
  }
  return texts;
}

TEST(StudioAssembly, GivesTheWordsOrEachErrorFollowedByItsNote) {
  const auto good = nlohmann::json::parse(AssemblyJson("  INP 5\n  OUT 5\n  HLT\n"));
  EXPECT_EQ(good.at("filled"), 3);
  EXPECT_EQ(good.at("errors"), 0);
  ASSERT_EQ(good.at("words").size(), 100u);
  EXPECT_EQ(good.at("words")[1], 205);
  ASSERT_EQ(good.at("lines").size(), 100u);
  EXPECT_EQ(good.at("lines")[1], 2);  // each box's source line
  EXPECT_EQ(good.at("lines")[3], 0);

  const std::string bad = AssemblyJson("start: HLT\n  FOO 1\nstart: INP 5\n");
  EXPECT_EQ(nlohmann::json::parse(bad).at("errors"), 2);
  ASSERT_EQ(MessageTexts(bad), (std::vector<std::string>{
                                   "2:3: unknown mnemonic 'FOO'",
                                   "3:1: duplicate label 'start'",
                                   "1:1: note: 'start' was first defined here"}));
  const auto note = nlohmann::json::parse(bad).at("messages")[2];
  EXPECT_EQ(note.at("line"), 1);
  EXPECT_EQ(note.at("column"), 1);
}

// A message quotes what the source holds, quotes and backslashes included, and the
// answer stays JSON that the page reads.
TEST(StudioAssembly, MessagesQuotingTheSourceStayReadable) {
  EXPECT_EQ(MessageTexts(AssemblyJson("  \"x 5\nlab\\el: HLT\n")),
            (std::vector<std::string>{"1:3: unknown mnemonic '\"x'",
                                      "2:1: invalid label 'lab\\el'"}));
}

class StudioGradingTest : public ::testing::Test {
 protected:
  // What veldan-run writes on standard error, each line without its "veldan-run: ".
  static std::string WithoutToolName(const std::string& err) {
    std::string text;
    std::size_t start = 0;
    while (start < err.size()) {
      std::size_t end = err.find('\n', start);
      end = end == std::string::npos ? err.size() : end + 1;
      std::string line = err.substr(start, end - start);
      if (line.starts_with("veldan-run: ")) line.erase(0, 12);
      text += line;
      start = end;
    }
    return text;
  }

  ScratchDirectory dir;
  PageGrading grading;
};

TEST_F(StudioGradingTest, ReadsACaseFileOfTheSizeLimitAndRefusesOneByteMoreAsVeldanRunDoes) {
  const std::string program = dir.Write("echo.OBJ", ProgramText(Program({{0, 150}, {1, 250}})));
  std::string cases = "case echo\ninput 5\noutput 5\n";
  const std::string comment = "# " + std::string(61, '-') + '\n';
  while (cases.size() + comment.size() <= kMaxFileBytes) cases += comment;
  cases += "#" + std::string(kMaxFileBytes - cases.size() - 2, '-') + '\n';
  ASSERT_EQ(cases.size(), kMaxFileBytes);

  const std::string at_limit = dir.Write("limit.cases", cases);
  EXPECT_EQ(grading.ReadCases(at_limit, cases, cases.size()), "");
  EXPECT_EQ(grading.case_count(), 1u);
  ProcessResult run = RunVeldanRun({"--check", at_limit, program});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  cases += '\n';
  const std::string over = dir.Write("over.cases", cases);
  run = RunVeldanRun({"--check", over, program});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(grading.ReadCases(over, cases, cases.size()), WithoutToolName(run.err));
  EXPECT_EQ(run.err, "veldan-run: " + over +
                         ": File too large: 16777217 bytes, over the limit of 16 MiB\n");
}

TEST_F(StudioGradingTest, MessagesAreVeldanRunsStandardErrorForTheFilesNotGradedAlone) {
  const std::string cases = dir.Write("sum.cases", kSumCases3);
  const std::vector<std::string> files = {
      dir.Write("a-good.OBJ", ProgramText(Program(kSumBoxes))),
      dir.Write("b-empty.OBJ", ""),
      dir.Write("c-source.OBJ", kSumSource),  // a source: with a hint
      dir.Write("d-wrong.OBJ", ProgramText(Program(kWrongSumBoxes))),
  };
  ASSERT_EQ(grading.ReadCases(cases, kSumCases3, std::string(kSumCases3).size()), "");
  for (const std::string& file : files) {
    const std::string bytes = dir.Read(file.substr(dir.path().size() + 1));
    grading.GradeFile(file, bytes, bytes.size());
  }
  std::vector<std::string> args = {"--check", cases};
  args.insert(args.end(), files.begin(), files.end());
  const ProcessResult run = RunVeldanRun(args);
  EXPECT_EQ(grading.Messages(), WithoutToolName(run.err));
  EXPECT_NE(run.err.find(files[2] + ": hint: "), std::string::npos) << run.err;
  for (const std::string& graded : {files[0], files[3]}) {
    EXPECT_EQ(grading.Messages().find(graded), std::string::npos) << graded;
  }
}

TEST(StudioInstructions, EachRowIsAnInstructionThatTheAssemblerAndDisassemblerAgreeOn) {
  const nlohmann::json table = nlohmann::json::parse(InstructionsJson());
  ASSERT_EQ(table.size(), 18u);
  std::set<std::string> codes;
  for (const nlohmann::json& row : table) {
    const std::string code = row["code"];
    const std::string example = row["example"];
    codes.insert(code);
    EXPECT_FALSE(row["does"].get<std::string>().empty()) << code;
    // The example assembles to the code, AA standing for box 20 and n for 5.
    const Assembly assembly = Assemble(example + "\n");
    ASSERT_TRUE(assembly.errors.empty()) << example;
    std::string typed = std::to_string(assembly.words[0]);
    if (row["operand"] == "AA") {
      ASSERT_EQ(typed.substr(typed.size() - 2), "20") << example;
      typed = typed.substr(0, typed.size() - 2) + "AA";
    } else if (row["operand"] == "#n") {
      EXPECT_EQ(assembly.words[1], 5) << example;
      typed += " n";
    }
    EXPECT_EQ(typed, code) << example;
    // And the listing of that word names the same mnemonic.
    EXPECT_NE(Disassemble(assembly.words).listing.find(row["mnemonic"].get<std::string>()),
              std::string::npos)
        << example;
  }
  EXPECT_EQ(codes.size(), 18u);
}

TEST(StudioExercise, GivesTheExercisesPartsOrTheFaultsAsTheGraderWritesThem) {
  const nlohmann::json good = nlohmann::json::parse(ExerciseJson(
      "sum.cases", "title Sum\ntext <<END\n<b>bold?</b>\nEND\ncase a\ncase b\nhidden\n"));
  EXPECT_EQ(good["faults"], "");
  EXPECT_EQ(good["title"], "Sum");
  EXPECT_EQ(good["text"], "<b>bold?</b>");
  EXPECT_EQ(good["source"], "");
  EXPECT_EQ(good["cases"], 2);
  EXPECT_EQ(good["hidden"], 1);
  const nlohmann::json bad = nlohmann::json::parse(ExerciseJson("sum.cases", "title\ncase a\n"));
  EXPECT_EQ(bad["faults"], "sum.cases:1: title without a text\n");
}

TEST(StudioGrading, ChecksTheCasesThatAreNotHiddenAndGradesSourcesByName) {
  PageGrading grading;
  ASSERT_EQ(grading.ReadCases("sum.cases",
                              "case open\ninput 5\noutput 5\ncase secret\ninput 7\noutput 7\n"
                              "hidden\n",
                              0),
            "");
  EXPECT_EQ(grading.LeaveOutHidden(), 1u);
  EXPECT_EQ(grading.case_count(), 1u);
  const std::string source = "INP 9\nOUT 9\nHLT\n";
  grading.GradeFile("echo.vas", source, source.size());
  EXPECT_EQ(grading.Report(ReportFormat::kText),
            "echo.vas: PASS open\n"
            "echo.vas: PASSED 1 passed, 0 failed, 1 of 1 points\n"
            "1 submission: 1 passed every case, 0 failed some, 0 not graded, 0 skipped\n");
}

}  // namespace
}  // namespace veldan::testing
