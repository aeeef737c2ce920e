// The page's studio, natively: the table of instructions it shows is the assembler's own,
// and an exercise reads as the grader reads its case file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "assembler/assembler.h"
#include "assembler/disassembler.h"
#include "web/studio.h"

namespace veldan::testing {
namespace {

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
