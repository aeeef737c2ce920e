// The page's studio, natively: the assembly it hands the page with each error's note, and
// grading that reads, refuses and tells what veldan-run reads, refuses and tells.
#include "web/studio.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace veldan::testing
