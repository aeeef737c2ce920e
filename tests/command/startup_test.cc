// Start-up: the simulator's first screen and its menu bar.
#include <gtest/gtest.h>

#include "command/startup.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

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
