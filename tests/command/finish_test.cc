// What the screen shows after a fatal error or the break key, and the pause before the end.
#include <gtest/gtest.h>

#include "command/finish.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

using std::chrono::milliseconds;

TEST(FinishProgram, BreakWritesAtTheCursorWithoutALineEnd) {
  Headless h;
  h.sim.console.SetCursor(7, 20);
  FinishProgram(h.sim, {ProgramEnd::Reason::kBreak, ""}, false, milliseconds(0));
  EXPECT_EQ(h.screen().Text(7, 20, 26), "*Break*");
  EXPECT_EQ(h.screen().Text(8, 1, 80), std::string(80, ' '));
}

TEST(FinishProgram, AnInteractiveEndPausesForOneKeyAfterDroppingTypeAhead) {
  for (auto reason : {ProgramEnd::Reason::kFatal, ProgramEnd::Reason::kBreak}) {
    Headless h;
    h.keys.Type("typed ahead");
    int waits = 0;
    h.keys.on_wait = [&] {
      ++waits;
      h.keys.Type("k");
    };
    h.sim.console.SetCursor(10, 1);
    FinishProgram(h.sim, {reason, "x"}, true, milliseconds(0));
    EXPECT_EQ(h.screen().Text(11, 1, 31), "Hit any key to return to system");
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(h.keys.empty());
    EXPECT_EQ(h.screen().cursor_row(), 12);
    EXPECT_EQ(h.screen().cursor_column(), 1);
  }
}

TEST(FinishProgram, NoPauseWhenRedirectedOrOnExit) {
  struct Case {
    ProgramEnd::Reason reason;
    bool interactive;
  };
  for (Case c : {Case{ProgramEnd::Reason::kFatal, false}, Case{ProgramEnd::Reason::kExit, true},
                 Case{ProgramEnd::Reason::kHangUp, true}}) {
    Headless h;
    h.keys.Type("k");
    FinishProgram(h.sim, {c.reason, ""}, c.interactive, milliseconds(0));
    EXPECT_FALSE(h.keys.empty());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.Row(row), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace veldan::testing
