// Start-up: the command line, the help text and the simulator's first screen.
#include <gtest/gtest.h>

#include <sstream>

#include "command/help.h"
#include "command/startup.h"
#include "headless.h"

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

TEST(StartUp, ShowsTheResetMachineAndTheMenuBar) {
  Headless h;
  h.sim.PendingKey = "x";
  StartSimulator(h.sim);
  EXPECT_EQ(h.Row(25), std::string(6, ' ') + " C ontinue   " + " E xit   " + " L oad   " +
                           " O ne step   " + " R un   " + " S ave   " + " Z ap   " +
                           std::string(5, ' '));
  EXPECT_EQ(h.screen().RowReverse(25),
            "      ###          ###      ###      ###          ###     ###      ###          ");
  EXPECT_EQ(h.screen().cursor_row(), 25);
  EXPECT_EQ(h.screen().cursor_column(), 76);
  EXPECT_FALSE(h.screen().reverse());
  EXPECT_EQ(h.screen().Text(3, 1, 12), "  0 │>   0 │");
  EXPECT_EQ(h.Row(23),
            "       input>       output>          PC│    0 │    AC│    0 │    SP│   99 │     ");
  EXPECT_EQ(h.sim.PendingKey, "");
}

}  // namespace
}  // namespace veldan::testing
