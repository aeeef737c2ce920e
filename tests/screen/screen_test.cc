// The cell model that every console operation writes into.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace veldan::testing {
namespace {

TEST(Screen, PrintsFromTheCursorInTheColoursInForce) {
  Headless h;
  Console& console = h.sim.console;
  console.SetCursor(2, 3);
  console.PrintText("ab");
  console.SetColours(ReverseColours);
  console.PrintText("cd");
  console.SetColours(NormalColours);
  console.PrintBlanks(2);
  console.PrintText("e");
  EXPECT_EQ(h.screen().Text(2, 1, 10), "  abcd  e ");
  EXPECT_EQ(h.screen().RowReverse(2).substr(0, 10), "    ##    ");
  EXPECT_EQ(h.screen().cursor_row(), 2);
  EXPECT_EQ(h.screen().cursor_column(), 10);
}

TEST(Screen, PrintLineEndsTheLineAndClearScreenBlanksEverything) {
  Headless h;
  Console& console = h.sim.console;
  console.SetCursor(5, 70);
  console.PrintLine("xyz");
  EXPECT_EQ(h.screen().cursor_row(), 6);
  EXPECT_EQ(h.screen().cursor_column(), 1);
  console.ClearScreen();
  EXPECT_EQ(h.Row(5), std::string(80, ' '));
  EXPECT_EQ(h.screen().cursor_row(), 1);
  EXPECT_EQ(h.screen().cursor_column(), 1);
}

TEST(Screen, WritingTheLastCellDoesNotScroll) {
  Headless h;
  Console& console = h.sim.console;
  console.SetCursor(1, 1);
  console.PrintText("top");
  console.SetCursor(25, 78);
  console.PrintText("end");
  EXPECT_EQ(h.screen().Text(25, 78, 80), "end");
  EXPECT_EQ(h.screen().Text(1, 1, 3), "top");
}

TEST(Screen, TextPastTheLastRowScrollsLikeAConsole) {
  Headless h;
  Console& console = h.sim.console;
  console.SetCursor(1, 1);
  console.PrintText("top");
  console.SetCursor(24, 79);
  console.PrintText("abcd");  // wraps after "ab" onto row 25
  EXPECT_EQ(h.screen().Text(24, 79, 80), "ab");
  EXPECT_EQ(h.screen().Text(25, 1, 2), "cd");
  console.PrintLine("");  // a line end on row 25 scrolls
  EXPECT_EQ(h.screen().Text(1, 1, 3), "   ");
  EXPECT_EQ(h.screen().Text(23, 79, 80), "ab");
  EXPECT_EQ(h.screen().Text(24, 1, 2), "cd");
  EXPECT_EQ(h.screen().cursor_row(), 25);
}

TEST(Screen, CursorPositionsAreClampedToTheScreen) {
  Headless h;
  h.sim.console.SetCursor(0, 200);
  EXPECT_EQ(h.screen().cursor_row(), 1);
  EXPECT_EQ(h.screen().cursor_column(), 80);
  h.sim.console.SetCursor(99, -4);
  EXPECT_EQ(h.screen().cursor_row(), 25);
  EXPECT_EQ(h.screen().cursor_column(), 1);
}

TEST(Screen, BeepIsCounted) {
  Headless h;
  h.sim.console.Beep();
  h.sim.console.Beep();
  EXPECT_EQ(h.screen().beeps(), 2);
}

}  // namespace
}  // namespace veldan::testing
