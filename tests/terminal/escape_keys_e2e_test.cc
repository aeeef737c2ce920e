// Keys that terminals send as escape sequences: Alt plus a key, and keys that the
// terminfo entry does not know. None of them is Esc; only an ESC alone ends the program.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "support/terminal_harness.h"

namespace veldan::e2e {
namespace {

// Box 00 holding 42 typed and stored, the marker still beside it.
Picture FortyTwoInBoxZero() {
  Picture picture = StartPicture();
  picture.Box(0, "  42");
  picture.cursor = kAfterPC;
  return picture;
}

// The same, after Right: the marker beside box 01.
Picture FortyTwoAndRight() {
  Picture picture = FortyTwoInBoxZero();
  picture.MoveMarker(0, 1);
  picture.Put(kFieldRow, kPCColumn, "   1");
  return picture;
}

// On the start-up screen: types 42 and then `keys`, which must end the number entry,
// store 42 and leave the marker where it stands; then `keys` again at the command loop,
// and Right, which must be the only key that moves anything. Then Exit.
void ExpectIgnored(TerminalHarness& h, std::string_view keys) {
  h.Send("42");
  ASSERT_TRUE(h.WaitForCursor({BoxRow(0), NumberColumn(0) + 2}));
  h.Send(keys);
  ASSERT_TRUE(WaitForPicture(h, FortyTwoInBoxZero(), "42 stored, the marker beside box 00"));
  h.Send(keys);
  h.Send(kRight);
  ASSERT_TRUE(WaitForPicture(h, FortyTwoAndRight(), "the marker moved by Right alone"));
  ASSERT_TRUE(WaitForQuiet(h));
  EXPECT_EQ(Snapshot(h), FortyTwoAndRight());
  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
}

TEST(EscapeKeysE2E, AltKeysAndUnknownSequencesAreIgnored) {
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"Alt+X", "\x1bx"},
      {"Alt+R", "\x1bR"},
      {"Alt+5", "\x1b" "5"},
      {"Alt+Enter", "\x1b\r"},
      {"Alt+E", "\x1b" "E"},
      {"an unknown CSI sequence", "\x1b[99~"},
      {"Alt+Up as a CSI sequence", "\x1b[1;3A"},
      {"an unknown SS3 sequence", "\x1bOz"},
      {"ESC ESC x", "\x1b\x1bx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    ASSERT_TRUE(run.Start());
    ExpectIgnored(run.h, c.keys);
  }
}

// Page Up, Insert, Delete and F5 as xterm and tmux send them, under terminfo entries that
// lack some of them: vt100 knows none, linux has its own F5. The Linux console's own F5
// as well.
TEST(EscapeKeysE2E, KeysTheTerminfoEntryLacksAreIgnored) {
  const std::string keys = std::string("\x1b[5~") + "\x1b[2~" + "\x1b[3~" + "\x1b[15~" + "\x1b[[E";
  for (const char* type : {"vt100", "linux"}) {
    SCOPED_TRACE(type);
    VeldanSession run;
    ASSERT_TRUE(run.Start([&](Launch& launch) { launch.terminal_type = type; }));
    ExpectIgnored(run.h, keys);
  }
}

TEST(EscapeKeysE2E, AnEscAloneStillEndsTheProgram) {
  struct Case {
    const char* name;
    std::string keys;  // typed before the Esc
    CursorPosition cursor;
  };
  const Case cases[] = {
      {"waiting for a command", "", kStartCursor},
      {"after an Alt key", "\x1bx", kAfterPC},
      {"in a number entry", "42", {BoxRow(0), NumberColumn(0) + 2}},
      {"at an INP prompt", "105R", {kFieldRow, kInputColumn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    ASSERT_TRUE(run.Start());
    run.h.Send(c.keys);
    ASSERT_TRUE(run.h.WaitForCursor(c.cursor));
    run.h.Send(kEsc);
    EXPECT_EQ(run.h.WaitForExit(), 0);
    EXPECT_TRUE(LeftTheAlternateScreen(run.h));
    EXPECT_EQ(run.dir.Names(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace veldan::e2e
