// Help mode: the command line that asks for it and the text it prints.
#include "command/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

namespace veldan::testing {
namespace {

// The help text as it must appear, line for line.
constexpr std::array<std::string_view, 23> kHelp = {
    "              VELDAN V2.3 by Marrowby.",
    "       VELDAN has 100 memory boxes labelled 00 to 99.",
    " It also has a program counter (PC), an accumulator (AC) and",
    "                    a Stack Pointer (SP).",
    "VELDAN has 18 instructions (Assembler equivalents in brackets):",
    "   0 halt (HLT).",
    "   2 return from subroutine (RTS).",
    "   3 load the accumulator with the number in the next box (LDA #).",
    "   5 add the number in the next box to the accumulator (ADD #).",
    "   6 subtract the number in the next box from the accumulator (SUB #).",
    " 1AA input a number from the keyboard into box AA (INP).",
    " 2AA output the number in box AA to the screen (OUT).",
    " 3AA copy the number in box AA into the accumulator (LDA).",
    " 4AA copy the number in the accumulator into box AA (STA).",
    " 5AA add the number in box AA to the accumulator (ADD).",
    " 6AA subtract the number in box AA from the accumulator (SUB).",
    " 7AA jump to box AA (JMP).",
    " 8AA jump to the subroutine starting at box AA (JSR).",
    " 9AA branch to box AA if the accumulator is negative (BMI).",
    "10AA branch to box AA if the accumulator is equal to zero (BEQ).",
    "11AA branch to box AA if the accumulator is positive (BPL).",
    "12AA add one to box AA (INC).",
    "13AA subtract one from box AA (DEC).",
};

TEST(CommandLine, OnlyALoneQuestionMarkAsksForHelp) {
  struct Case {
    const char* text;
    bool help;
  };
  const Case cases[] = {
      {"?", true},   {"  ?  ", true}, {" ?", true},   {"", false},    {"   ", false}, {"??", false},
      {"/?", false}, {"-?", false},   {"? x", false}, {"\t?", false}, {"?\t", false}, {"x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHelpRequest(c.text), c.help) << '"' << c.text << '"';
}

TEST(CommandLine, ArgumentsAreJoinedBySingleBlanks) {
  const char* argv[] = {"veldan", "?", "x", ""};
  EXPECT_EQ(CommandLineText(1, argv), "");
  EXPECT_EQ(CommandLineText(2, argv), "?");
  EXPECT_EQ(CommandLineText(3, argv), "? x");
  EXPECT_EQ(CommandLineText(4, argv), "? x ");
}

TEST(Help, IsTheTextOfTheMachineAndItsInstructions) {
  EXPECT_EQ(HelpText, kHelp);
}

TEST(Help, WritesTwentyThreeLinesThatFitTheScreen) {
  std::ostringstream out;
  WriteHelp(out);
  std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
  EXPECT_EQ(text.substr(0, text.find('\n')), "              VELDAN V2.3 by Marrowby.");
  EXPECT_NE(text.find("\n13AA subtract one from box AA (DEC).\n"), std::string::npos);
  std::size_t longest = 0;
  for (std::string_view line : HelpText) longest = std::max(longest, line.size());
  EXPECT_EQ(longest, 70u);
}

}  // namespace
}  // namespace veldan::testing
