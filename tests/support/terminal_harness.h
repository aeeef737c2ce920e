// Runs a program in a pseudo-terminal whose other side is a real terminal emulator
// (libvterm), types keys at it and reads back what a user would see: the text and
// reverse video of every cell, and the cursor.
//
//   TerminalHarness h;                       // an 80 x 25 terminal
//   h.Start({.env = {"LC_ALL=C.UTF-8"}});    // the veldan binary of this build
//   ASSERT_TRUE(h.WaitForRow(25, menu_bar));
//   h.Send("e");
//   EXPECT_EQ(h.WaitForExit(), 0);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

struct VTerm;
struct VTermScreen;

namespace veldan::e2e {

// Keys as the terminal sends them. The program runs ncurses in keypad mode, which
// switches the terminal to application cursor keys; Home and End follow the
// terminfo entry of kTerminalType.
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kUp = "\x1bOA";
inline constexpr std::string_view kDown = "\x1bOB";
inline constexpr std::string_view kRight = "\x1bOC";
inline constexpr std::string_view kLeft = "\x1bOD";
inline constexpr std::string_view kHome = "\x1b[1~";
inline constexpr std::string_view kEnd = "\x1b[4~";

// The TERM the child runs with unless a launch says otherwise: its terminfo entry has no
// `rep` (repeat character) capability, which libvterm 0.1.4 gets wrong at the right margin
// (nor have vt100 and linux).
inline constexpr const char* kTerminalType = "screen";

// The veldan binary of this build.
inline constexpr const char* kVeldanBinary = VELDAN_BINARY;

// Wait limit for a screen, an exit or output: generous, for slow sanitizer builds
// on a busy machine.
inline constexpr std::chrono::milliseconds kPatience{10'000};

struct Launch {
  std::string program = kVeldanBinary;
  std::vector<std::string> args = {};  // argv[1] onwards
  // Extra "NAME=value" entries. The child gets the harness's environment without
  // its LANG, LANGUAGE, LC_* and TERM entries, with TERM=terminal_type, and then these.
  std::vector<std::string> env = {};
  std::string terminal_type = kTerminalType;
  enum class Output { kTerminal, kFile, kPipe };
  // Where standard output goes; the pseudo-terminal stays the controlling terminal
  // (/dev/tty) and standard error either way.
  Output output = Output::kTerminal;
  std::string output_file = {};  // with Output::kFile: created or truncated
  bool input_from_null = false;  // standard input from /dev/null
  std::string working_directory = {};  // "" keeps the harness's own
};

struct CursorPosition {
  int row;     // 1-based
  int column;  // 1-based
  bool operator==(const CursorPosition&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPosition& position);

class TerminalHarness {
 public:
  explicit TerminalHarness(int rows = 25, int columns = 80);
  ~TerminalHarness();  // kills the child if it still runs
  TerminalHarness(const TerminalHarness&) = delete;
  TerminalHarness& operator=(const TerminalHarness&) = delete;

  // Starts the child; fails the test (and leaves no child) when that is impossible.
  void Start(const Launch& launch);

  // Types `bytes` at the child.
  void Send(std::string_view bytes);

  // Reads what the child writes, for up to `timeout`, until the predicate holds.
  // The failure shows the screen as it stands. Gives up early once the terminal
  // has no writer left and the screen cannot change any more.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& holds, std::string_view what,
                                     std::chrono::milliseconds timeout = kPatience);
  ::testing::AssertionResult WaitForRow(int row, std::string_view text,
                                        std::chrono::milliseconds timeout = kPatience);
  ::testing::AssertionResult WaitForCursor(CursorPosition position,
                                           std::chrono::milliseconds timeout = kPatience);

  // Waits for the child to end, reading its output to the last byte, and returns
  // its exit code; 128 + the signal number when a signal ended it; -1 when it did
  // not end in time (then it is killed, and the test fails).
  int WaitForExit(std::chrono::milliseconds timeout = kPatience);
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Signal(int signal_number);
  // Resizes the terminal as a window would: the emulator and the pseudo-terminal.
  void Resize(int rows, int columns);
  // Hangs up: closes the terminal side. The child gets SIGHUP and EIO.
  void CloseTerminal();

  // Feeds bytes straight into the emulator, as if an earlier program had written them.
  void Emulate(std::string_view bytes);

  // Row `row` (1-based) as UTF-8 text, one character a cell, blanks for empty cells.
  std::string Row(int row) const;
  // '#' for each reverse-video cell of `row`, ' ' for the others. A cell is reverse
  // when it has the reverse attribute or, exclusively, when it is drawn dark on
  // light (colour 0 on colour 7), as the program does where the terminal has colours.
  std::string ReverseMap(int row) const;
  CursorPosition Cursor() const;
  // Every row, numbered, and the cursor: for failure messages.
  std::string Dump() const;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Everything the child has written to the terminal so far, and its size.
  const std::string& transcript() const { return transcript_; }
  std::size_t bytes_received() const { return transcript_.size(); }
  // What the child wrote to standard output with Output::kPipe.
  const std::string& piped_output() const { return piped_; }

 private:
  // Reads what is there, waiting at most `timeout` for the first bytes. False when
  // nothing more can come.
  bool Pump(std::chrono::milliseconds timeout);
  static void ForwardReply(const char* bytes, std::size_t length, void* harness);

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool terminal_ended_ = false;  // read end of file (EIO) from the terminal
  int pipe_ = -1;
  std::string transcript_;
  std::string piped_;
};

}  // namespace veldan::e2e
