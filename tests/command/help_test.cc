// Help mode: the command line that asks for it and the text it prints.
#include "command/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace veldan::testing {
namespace {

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
