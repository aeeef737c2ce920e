// What the end-to-end tests share: the start-up screen as it must appear, whole-screen
// pictures to compare, where boxes and fields stand, a scratch directory for the child
// to run in, and what /proc tells about the child.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_directory.h"
#include "support/terminal_harness.h"

namespace veldan::e2e {

// `text` padded with blanks to the 80 cells of a row (counting characters, not bytes).
std::string Pad(std::string_view text);

inline const std::string kBlankRow(80, ' ');

// The start-up screen as it must appear, read from tests/start_screen.txt, which the
// browser tests read too: each row's cells as UTF-8 text, without the blanks at its end;
// each row's reverse-video map; the cursor.
struct StartFrame {
  std::array<std::string, 25> rows;
  std::array<std::string, 25> reverse;  // ReverseMap of each row
  CursorPosition cursor{1, 1};
};
const StartFrame& StartScreenFrame();

inline const std::array<std::string, 25>& kStartScreen = StartScreenFrame().rows;

// The reverse-video map of row `row` of the start-up screen.
std::string StartReverse(int row);

inline const CursorPosition kStartCursor = StartScreenFrame().cursor;

inline constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";

// Where the machine stands on the screen: box n on row 2 (n div 10) + 3, its marker in
// column 7 (n mod 10) + 6 and its four number cells from column 7 (n mod 10) + 7; the
// fields on row 23.
constexpr int BoxRow(int n) { return 2 * (n / 10) + 3; }
constexpr int MarkerColumn(int n) { return 7 * (n % 10) + 6; }
constexpr int NumberColumn(int n) { return 7 * (n % 10) + 7; }
inline constexpr int kFieldRow = 23;
inline constexpr int kInputColumn = 14;
inline constexpr int kOutputColumn = 28;
inline constexpr int kPCColumn = 42;
inline constexpr int kACColumn = 56;
inline constexpr int kSPColumn = 70;
// Where the cursor stands after anything that moves the marker: just after the PC field.
inline constexpr CursorPosition kAfterPC{kFieldRow, kPCColumn + 4};

inline constexpr const char* kHitAnyKey = "Hit any key to return to system";

// Cells first..last (1-based, inclusive) of row `row`, as UTF-8 text.
std::string Cells(const TerminalHarness& h, int row, int first, int last);
// The four number cells of box n.
std::string BoxText(const TerminalHarness& h, int n);
// The four number cells of the field that starts in `column` of row 23.
std::string FieldText(const TerminalHarness& h, int column);
// The box whose marker column shows ">", or -1 when none or more than one does.
int MarkerBox(const TerminalHarness& h);

// Every cell of the screen, text and reverse video, and the cursor.
struct Picture {
  std::vector<std::string> text;     // one string of cells a row, each cell UTF-8
  std::vector<std::string> reverse;  // ReverseMap of each row
  CursorPosition cursor{1, 1};

  // Writes `text` from (row, column) on, one character a cell, in the given video.
  void Put(int row, int column, std::string_view text, bool reverse_video = false);
  // Box n shows `four` (its four number cells).
  void Box(int n, std::string_view four) { Put(BoxRow(n), NumberColumn(n), four); }
  // The marker moves from box `from` to box `to`.
  void MoveMarker(int from, int to);
  bool operator==(const Picture&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Picture& picture);

Picture Snapshot(const TerminalHarness& h);
// The start-up screen as it must appear.
Picture StartPicture();

::testing::AssertionResult WaitForPicture(TerminalHarness& h, const Picture& picture,
                                          std::string_view what);
::testing::AssertionResult WaitForStartScreen(TerminalHarness& h);
// Waits until the child has written nothing for `quiet` (while still running).
::testing::AssertionResult WaitForQuiet(TerminalHarness& h,
                                        std::chrono::milliseconds quiet =
                                            std::chrono::milliseconds(400));

// Reads the terminal for `duration`, whatever comes.
void PumpFor(TerminalHarness& h, std::chrono::milliseconds duration);

// Where the transcript leaves the alternate screen after entering it; npos when it
// never does.
std::size_t LeftAlternateScreenAt(const TerminalHarness& h);
inline bool LeftTheAlternateScreen(const TerminalHarness& h) {
  return LeftAlternateScreenAt(h) != std::string::npos;
}

// Types 00: INC 50, 01: JMP 00 and runs it; returns once box 50 has begun to count.
::testing::AssertionResult StartEndlessLoop(TerminalHarness& h);

using testing::ScratchDirectory;

// veldan in `directory`, in a UTF-8 locale.
Launch VeldanIn(const ScratchDirectory& directory);

// veldan on an 80 x 25 terminal of its own, in a scratch directory of its own: how the
// end-to-end tests begin. A test that starts veldan once has it as its fixture
// (VeldanE2E); one that starts it afresh for each case makes one a case.
struct VeldanSession {
  // A terminal of rows x columns.
  explicit VeldanSession(int rows = 25, int columns = 80) : h(rows, columns) {}

  // Starts veldan in `dir` as VeldanIn launches it, after `adjust` has changed the launch
  // when given, and waits for the start-up screen.
  ::testing::AssertionResult Start(const std::function<void(Launch&)>& adjust = nullptr);

  ScratchDirectory dir;
  TerminalHarness h;
};

// The fixture: TEST_F(SomeE2E, ...) with `using SomeE2E = VeldanE2E;` begins with
// ASSERT_TRUE(Start()), and has `h` and `dir` at hand.
class VeldanE2E : public ::testing::Test, public VeldanSession {};

// The state letter of /proc/PID/stat ('R', 'S', 'T', 'Z', ...); '\0' when there is no
// such process.
char ProcessState(pid_t pid);
// User plus system CPU time of the process so far, in seconds.
double CpuSeconds(pid_t pid);

// Whether the child has ended (a zombie not yet reaped, or gone).
bool HasEnded(pid_t pid);

// Whether the process sleeps in a call that waits for input (read, poll, select).
bool WaitsForInput(pid_t pid);

// The end of the pause after a fatal error or a break: types one key once the child
// waits for it (the pause drops keys typed in its first moments), then reaps the child.
// Returns its exit code, or -1 when it did not end.
int EndPauseWithAKey(TerminalHarness& h);

// How often the bell (BEL) was rung in `bytes`.
int Bells(std::string_view bytes);

}  // namespace veldan::e2e
