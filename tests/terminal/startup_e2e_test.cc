// Start-up as a user sees it on a real terminal: the first screen, help mode, the
// command lines that choose between them, and leaving the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command/help.h"
#include "e2e_support.h"
#include "support/terminal_harness.h"

namespace veldan::e2e {
namespace {

// The help text, a line feed after each line (tests/command/help_test.cc checks its words).
std::string HelpFileText() {
  std::string text;
  for (std::string_view line : HelpText) {
    text += line;
    text += '\n';
  }
  return text;
}

Launch Veldan(std::vector<std::string> args, const char* locale = "C.UTF-8") {
  return Launch{.args = std::move(args), .env = {std::string("LC_ALL=") + locale}};
}

// Runs veldan from a shell that first writes `before` to the terminal, so that the
// terminal has something on it when the program starts.
Launch VeldanAfter(std::string_view before, std::vector<std::string> args) {
  std::string script = "printf '" + std::string(before) + "'; exec \"$0\"";
  for (std::size_t i = 0; i < args.size(); ++i) script += " \"$" + std::to_string(i + 1) + '"';
  Launch launch = Veldan({});
  launch.program = "/bin/sh";
  launch.args = {"-c", script, kVeldanBinary};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  return launch;
}

class StartScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(StartScreen, MatchesCellForCell) {
  TerminalHarness h;
  h.Start(Veldan({}, GetParam()));
  ASSERT_TRUE(WaitForStartScreen(h));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(h.Row(row), Pad(kStartScreen[row - 1])) << "row " << row;
    EXPECT_EQ(h.ReverseMap(row), StartReverse(row)) << "row " << row;
  }
  EXPECT_EQ(h.Cursor(), kStartCursor);
  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, StartScreen, ::testing::Values("C.UTF-8", "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "C" ? "C" : "CUtf8";
                         });

TEST(HelpMode, ClearsTheTerminalAndLeavesTheTextStandingAfterTheEnd) {
  TerminalHarness h;
  std::string junk;
  for (int i = 0; i < 6; ++i) junk += std::string(80, 'X') + "\\n";
  h.Start(VeldanAfter(junk, {"?"}));
  EXPECT_EQ(h.WaitForExit(), 0);
  ASSERT_EQ(h.transcript().substr(0, 80), std::string(80, 'X')) << "the terminal was not primed";

  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(h.Row(row), Pad(HelpText[row - 1])) << "row " << row;
    EXPECT_EQ(h.ReverseMap(row), kBlankRow) << "row " << row;
  }
  EXPECT_EQ(h.Row(24), kBlankRow);
  EXPECT_EQ(h.Row(25), kBlankRow);
  EXPECT_EQ(h.Cursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(h.transcript().find(kEnterAlternateScreen), std::string::npos);
}

TEST(HelpMode, RedirectedOutputIsThePlainText) {
  const std::string file = ::testing::TempDir() + "veldan_help_" + std::to_string(getpid());
  for (Launch::Output output : {Launch::Output::kFile, Launch::Output::kPipe}) {
    SCOPED_TRACE(output == Launch::Output::kFile ? "to a file" : "to a pipe");
    TerminalHarness h;
    Launch launch = Veldan({"?"});
    launch.output = output;
    launch.output_file = file;
    h.Start(launch);
    EXPECT_EQ(h.WaitForExit(), 0);
    std::string written = h.piped_output();
    if (output == Launch::Output::kFile) {
      std::ifstream in(file, std::ios::binary);
      written.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(written, HelpFileText());
  }
  unlink(file.c_str());
}

TEST(CommandLine, OnlyALoneQuestionMarkGivesHelp) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const Case cases[] = {
      {{}, false},      {{"??"}, false},   {{"/?"}, false},  {{"? x"}, false},
      {{"?", "x"}, false}, {{"   "}, false}, {{"\t?"}, false}, {{"  ?  "}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " '" + arg + "'";
    SCOPED_TRACE("veldan" + shown);
    TerminalHarness h;
    h.Start(Veldan(c.args));
    if (c.help) {
      EXPECT_EQ(h.WaitForExit(), 0);
      EXPECT_EQ(h.Row(1), Pad(HelpText[0]));
      EXPECT_EQ(h.Row(23), Pad(HelpText[22]));
    } else {
      ASSERT_TRUE(WaitForStartScreen(h));
      h.Send("e");
      EXPECT_EQ(h.WaitForExit(), 0);
    }
  }
}

TEST(Exit, EachExitKeyEndsTheProgramAndRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::string_view key;
  };
  const Case cases[] = {{"E", "E"}, {"e", "e"}, {"Q", "Q"}, {"q", "q"}, {"Esc", kEsc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalHarness h;
    h.Start(VeldanAfter("$ veldan\\n", {}));
    ASSERT_TRUE(WaitForStartScreen(h));
    h.Send(c.key);
    EXPECT_EQ(h.WaitForExit(), 0);

    EXPECT_EQ(h.Row(1), Pad("$ veldan"));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(h.Row(row), kBlankRow) << "row " << row;
    EXPECT_EQ(h.Cursor(), (CursorPosition{2, 1}));
    std::size_t entered = h.transcript().find(kEnterAlternateScreen);
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(h.transcript().find(kLeaveAlternateScreen, entered), std::string::npos);
  }
}

}  // namespace
}  // namespace veldan::e2e
