// What a terminal does to a program besides typing: a size too small, resizes, hang-ups,
// signals, Ctrl+Z, standard streams redirected or no terminal at all; and idling
// without spending CPU time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/terminal_harness.h"

extern char** environ;

namespace veldan::e2e {
namespace {

using SignalE2E = VeldanE2E;
using SizeE2E = VeldanE2E;
using SuspendE2E = VeldanE2E;

using std::chrono::milliseconds;

// The notice of a terminal of `rows` x `columns`, centred, as every row of it reads.
std::vector<std::string> SizeNotice(int rows, int columns) {
  const std::string lines[] = {
      "VELDAN needs a terminal of 80 x 25.",
      "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
  };
  std::vector<std::string> screen(static_cast<std::size_t>(rows),
                                  std::string(static_cast<std::size_t>(columns), ' '));
  int top = (rows - 2) / 2;
  for (int i = 0; i < 2; ++i) {
    const std::string& line = lines[i];
    std::size_t left = (static_cast<std::size_t>(columns) - line.size()) / 2;
    screen[static_cast<std::size_t>(top + i)].replace(left, line.size(), line);
  }
  return screen;
}

::testing::AssertionResult WaitForSizeNotice(TerminalHarness& h) {
  std::vector<std::string> notice = SizeNotice(h.rows(), h.columns());
  return h.WaitFor(
      [&] {
        for (int row = 1; row <= h.rows(); ++row) {
          if (h.Row(row) != notice[static_cast<std::size_t>(row - 1)]) return false;
        }
        return true;
      },
      "the size notice");
}

TEST_F(SizeE2E, ATerminalTooSmallGetsANoticeUntilItGrows) {
  struct Size {
    int rows;
    int columns;
  };
  for (Size size : {Size{20, 70}, Size{24, 80}, Size{25, 79}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    VeldanSession run(size.rows, size.columns);
    run.h.Start(VeldanIn(run.dir));
    ASSERT_TRUE(WaitForSizeNotice(run.h));
    run.h.Resize(25, 80);
    EXPECT_TRUE(WaitForPicture(run.h, StartPicture(), "the whole start-up screen"));
    run.h.Send("e");
    EXPECT_EQ(run.h.WaitForExit(), 0);
  }
}

TEST_F(SizeE2E, ShrinkingAndGrowingKeepsTheScreenAndTheKeysTypedMeanwhile) {
  ASSERT_TRUE(Start());
  h.Send("12\r-5\r");
  ASSERT_TRUE(h.WaitFor([&] { return MarkerBox(h) == 2; }, "two boxes typed"));
  ASSERT_TRUE(WaitForQuiet(h));
  Picture typed = Snapshot(h);

  h.Resize(20, 70);
  ASSERT_TRUE(WaitForSizeNotice(h));
  h.Resize(25, 80);
  EXPECT_TRUE(WaitForPicture(h, typed, "the screen as it was"));

  // Keys typed while the terminal is too small wait, and are carried out once it is
  // big enough again.
  h.Resize(20, 70);
  ASSERT_TRUE(WaitForSizeNotice(h));
  h.Send("7\r");
  ASSERT_TRUE(WaitForQuiet(h));
  EXPECT_TRUE(WaitForSizeNotice(h));
  h.Resize(25, 80);
  typed.Box(2, "   7");
  typed.MoveMarker(2, 3);
  typed.Put(kFieldRow, kPCColumn, "   3");
  typed.cursor = kAfterPC;
  EXPECT_TRUE(WaitForPicture(h, typed, "7 stored in box 02, the marker on"));

  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
}

TEST(HangUpE2E, ClosingTheTerminalEndsTheProgram) {
  struct Case {
    const char* name;
    std::string keys;
    std::function<bool(const TerminalHarness&)> ready;
  };
  const Case cases[] = {
      {"waiting for a command", "12\r", [](const TerminalHarness& h) { return MarkerBox(h) == 1; }},
      {"at an INP prompt", "105R",
       [](const TerminalHarness& h) {
         return h.Cursor() == CursorPosition{23, 14};
       }},
      {"during an endless run", "1250\r700\rR",
       [](const TerminalHarness& h) { return BoxText(h, 50) != "   0"; }},
      {"in the pause after a break", "12\r\x03",
       [](const TerminalHarness& h) { return h.Row(24).starts_with(kHitAnyKey); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    ASSERT_TRUE(run.Start());
    run.h.Send(c.keys);
    ASSERT_TRUE(run.h.WaitFor([&] { return c.ready(run.h); }, c.name));
    run.h.CloseTerminal();
    EXPECT_EQ(run.h.WaitForExit(), 0);
  }
}

TEST_F(SignalE2E, TerminateAndQuitEndTheProgramAndRestoreTheTerminal) {
  struct Case {
    const char* name;
    int signal_number;
    bool running;
  };
  const Case cases[] = {
      {"SIGTERM waiting for a command", SIGTERM, false},
      {"SIGTERM during an endless run", SIGTERM, true},
      {"SIGQUIT waiting for a command", SIGQUIT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    run.h.Emulate("$ veldan\r\n");
    ASSERT_TRUE(run.Start());
    if (c.running) {
      ASSERT_TRUE(StartEndlessLoop(run.h));
    }
    run.h.Signal(c.signal_number);
    EXPECT_EQ(run.h.WaitForExit(), 0);
    EXPECT_TRUE(LeftTheAlternateScreen(run.h));
    EXPECT_EQ(run.h.transcript().find(kHitAnyKey), std::string::npos);
    EXPECT_EQ(run.h.Row(1), Pad("$ veldan"));
  }
}

TEST_F(SignalE2E, SigintActsAsTheBreakKey) {
  ASSERT_TRUE(Start());
  h.Send("12\r");
  ASSERT_TRUE(h.WaitForCursor(kAfterPC));
  h.Signal(SIGINT);
  EXPECT_TRUE(h.WaitFor(
      [&] { return Cells(h, kFieldRow, 46, 52) == "*Break*" && h.Row(24).starts_with(kHitAnyKey); },
      "*Break* and the pause"));
  EXPECT_EQ(EndPauseWithAKey(h), 0);
}

// Ctrl+Z (or SIGTSTP) stops the program with the terminal as it was before; SIGCONT
// brings the whole screen back.
TEST_F(SuspendE2E, SuspendRestoresTheTerminalAndContinueRedrawsTheScreen) {
  for (bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "Ctrl+Z" : "SIGTSTP");
    VeldanSession run;
    run.h.Emulate("$ veldan\r\n");
    ASSERT_TRUE(run.Start());
    run.h.Send("12\r-5\r");
    ASSERT_TRUE(run.h.WaitFor([&] { return MarkerBox(run.h) == 2; }, "two boxes typed"));
    ASSERT_TRUE(WaitForQuiet(run.h));
    const Picture typed = Snapshot(run.h);

    const std::size_t mark = run.h.bytes_received();
    if (by_key) {
      run.h.Send("\x1a");
    } else {
      run.h.Signal(SIGTSTP);
    }
    ASSERT_TRUE(
        run.h.WaitFor([&] { return ProcessState(run.h.pid()) == 'T'; }, "the program stopped"));
    ASSERT_TRUE(WaitForQuiet(run.h));
    EXPECT_NE(run.h.transcript().find(kLeaveAlternateScreen, mark), std::string::npos);
    EXPECT_EQ(run.h.Row(1), Pad("$ veldan"));
    EXPECT_EQ(run.h.Row(2), kBlankRow);

    run.h.Signal(SIGCONT);
    EXPECT_TRUE(WaitForPicture(run.h, typed, "the whole screen again"));
    run.h.Send("7\r");
    EXPECT_TRUE(run.h.WaitFor([&] { return BoxText(run.h, 2) == "   7"; }, "7 typed into box 02"));
    run.h.Send("e");
    EXPECT_EQ(run.h.WaitForExit(), 0);
  }
}

TEST_F(SuspendE2E, ARunSuspendedGoesOnWhenContinued) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StartEndlessLoop(h));
  h.Send("\x1a");
  ASSERT_TRUE(h.WaitFor([&] { return ProcessState(h.pid()) == 'T'; }, "the program stopped"));
  ASSERT_TRUE(WaitForQuiet(h));
  const double cpu = CpuSeconds(h.pid());
  PumpFor(h, milliseconds(500));
  EXPECT_EQ(CpuSeconds(h.pid()), cpu) << "a stopped program spent CPU time";

  // Box 50 counts, going round from 9999 to -999. Its number is right-aligned, so it is
  // drawn whole once its last cell holds a digit.
  h.Signal(SIGCONT);
  ASSERT_TRUE(h.WaitFor(
      [&] {
        const std::string box = BoxText(h, 50);
        return h.Row(25) == Pad(kStartScreen[24]) && !box.empty() && box.back() >= '0' &&
               box.back() <= '9';
      },
      "the screen back"));
  const std::string count = BoxText(h, 50);
  EXPECT_TRUE(h.WaitFor([&] { return BoxText(h, 50) != count; }, "the run going on"));
  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
}

// Waiting for a key sleeps: a busy wait would spend about a second of CPU time a second.
TEST(IdleE2E, WaitingForAKeySpendsNoCpuTime) {
  struct Case {
    const char* name;
    std::string keys;
    int rows;
    int columns;
  };
  const Case cases[] = {
      {"waiting for a command", "", 25, 80},
      {"at an INP prompt", "105R", 25, 80},
      {"in the pause after a break", "12\r\x03", 25, 80},
      {"behind the size notice", "", 20, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    TerminalHarness h(c.rows, c.columns);
    h.Start(VeldanIn(dir));
    ASSERT_TRUE(h.WaitFor([&] { return h.bytes_received() > 0; }, "the first screen"));
    h.Send(c.keys);
    ASSERT_TRUE(WaitForQuiet(h));
    const double before = CpuSeconds(h.pid());
    PumpFor(h, milliseconds(1500));
    EXPECT_LT(CpuSeconds(h.pid()) - before, 0.2);
    EXPECT_FALSE(HasEnded(h.pid()));
  }
}

TEST(RedirectionE2E, TheSimulatorRunsOnTheTerminalWhateverTheStandardStreamsAre) {
  struct Case {
    const char* name;
    Launch::Output output;
    bool input_from_null;
  };
  const Case cases[] = {
      {"output to a file", Launch::Output::kFile, false},
      {"output to a pipe", Launch::Output::kPipe, false},
      {"input from /dev/null", Launch::Output::kTerminal, true},
      {"both", Launch::Output::kFile, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    TerminalHarness h;
    Launch launch = VeldanIn(dir);
    launch.output = c.output;
    launch.output_file = dir.File("stdout.txt");
    launch.input_from_null = c.input_from_null;
    h.Start(launch);
    ASSERT_TRUE(WaitForPicture(h, StartPicture(), "the start-up screen"));
    h.Send("12\r");
    EXPECT_TRUE(h.WaitFor([&] { return BoxText(h, 0) == "  12" && MarkerBox(h) == 1; },
                          "12 typed into box 00"));
    h.Send("E");
    EXPECT_EQ(h.WaitForExit(), 0);
    EXPECT_TRUE(LeftTheAlternateScreen(h));
    EXPECT_EQ(h.piped_output(), "");
    if (c.output == Launch::Output::kFile) {
      EXPECT_EQ(dir.Read("stdout.txt"), "");
    }
  }
}

// Reads `fd` to its end, for at most the harness's patience.
std::string ReadAll(int fd) {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return text;
}

TEST(NoTerminalE2E, WithoutATerminalItSaysSoOnStandardErrorAndEnds) {
  ScratchDirectory dir;
  int out[2];
  int err[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  std::string program = kVeldanBinary;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A new session has no controlling terminal, so /dev/tty cannot be opened.
    setsid();
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execve(argv[0], argv, environ);
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::string error_text = ReadAll(err[0]);
  std::string output_text = ReadAll(out[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output_text, "");
  EXPECT_TRUE(error_text.starts_with("veldan: ")) << error_text;
  EXPECT_NE(error_text.find("terminal"), std::string::npos) << error_text;
  EXPECT_EQ(error_text.find('\n'), error_text.size() - 1) << "not one line: " << error_text;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(NoTerminalE2E, AnUnknownOrUnusableTerminalTypeIsNamedAsTheProblem) {
  // "dumb" is known but cannot place its cursor.
  for (const char* type : {"veldan-no-such-terminal", "dumb"}) {
    SCOPED_TRACE(type);
    ScratchDirectory dir;
    TerminalHarness h;
    Launch launch = VeldanIn(dir);
    launch.program = "/usr/bin/env";
    launch.args = {std::string("TERM=") + type, kVeldanBinary};
    h.Start(launch);
    EXPECT_EQ(h.WaitForExit(), 1);
    // The first line is the program's own (a sanitizer build may report more after it).
    EXPECT_EQ(h.Row(1), Pad("veldan: the terminal type is unknown or unusable (check TERM)"));
    EXPECT_EQ(h.transcript().find(kEnterAlternateScreen), std::string::npos);
  }
}

}  // namespace
}  // namespace veldan::e2e
