// The command loop on a real terminal: typing a program, running it, stopping it,
// keeping it in a file, and the break key.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "e2e_support.h"
#include "support/terminal_harness.h"

namespace veldan::e2e {
namespace {

using BreakE2E = VeldanE2E;
using CommandLoopE2E = VeldanE2E;

using std::chrono::milliseconds;

int BoxValue(const TerminalHarness& h, int n) { return std::stoi(BoxText(h, n)); }

// What INC makes of `v`: one more, with 9999 going round to -999.
int Incremented(int v) { return v == 9999 ? -999 : v + 1; }

TEST_F(CommandLoopE2E, TheRoadOfOneTypicalUse) {
  ASSERT_TRUE(Start());
  Picture expected = StartPicture();
  ASSERT_TRUE(WaitForPicture(h, expected, "the start-up screen"));

  // 1, 0, 5: the digits stand in box 00 as typed, the cursor after them.
  h.Send("105");
  expected.Box(0, "105 ");
  expected.cursor = {3, 10};
  ASSERT_TRUE(WaitForPicture(h, expected, "105 typed into box 00"));

  // Enter stores 105, right-aligned, and moves the marker to box 01.
  h.Send("\r");
  expected.Box(0, " 105");
  expected.MoveMarker(0, 1);
  expected.Put(kFieldRow, kPCColumn, "   1");
  expected.cursor = kAfterPC;
  ASSERT_TRUE(WaitForPicture(h, expected, "105 stored, the marker beside box 01"));

  // R: PC 0, and word 105 (INP 05) asks for a number with "input>" in reverse video,
  // the cursor where the first digit goes.
  h.Send("R");
  expected.MoveMarker(1, 0);
  expected.Put(kFieldRow, kPCColumn, "   0");
  expected.Put(kFieldRow, 8, "input>", true);
  expected.cursor = {kFieldRow, kInputColumn};
  ASSERT_TRUE(WaitForPicture(h, expected, "the INP prompt"));

  h.Send("7");
  expected.Put(kFieldRow, kInputColumn, "7   ");
  expected.cursor = {kFieldRow, kInputColumn + 1};
  ASSERT_TRUE(WaitForPicture(h, expected, "7 in the input field"));

  // Enter: 7 goes into box 05, the label is normal again, and the run halts on box 01.
  h.Send("\r");
  expected.Put(kFieldRow, 8, "input>");
  expected.Put(kFieldRow, kInputColumn, "   7");
  expected.Box(5, "   7");
  expected.MoveMarker(0, 1);
  expected.Put(kFieldRow, kPCColumn, "   1");
  expected.cursor = kAfterPC;
  ASSERT_TRUE(WaitForPicture(h, expected, "the run halted on box 01"));

  h.Send("e");
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_TRUE(LeftTheAlternateScreen(h));
}

TEST_F(CommandLoopE2E, ASubroutineWritesToTheOutputFieldAndReturns) {
  ASSERT_TRUE(Start());

  // 00: JSR 05, 01: HLT; 05: OUT 10, 06: RTS; 10: 42.
  h.Send("805\r\r\r\r\r210\r2\r");
  h.Send(kHome);
  h.Send(kDown);
  h.Send("42\r");
  ASSERT_TRUE(h.WaitFor([&] { return MarkerBox(h) == 11; }, "the marker beside box 11"));
  h.Send("R");

  Picture expected = StartPicture();
  expected.Box(0, " 805");
  expected.Box(5, " 210");
  expected.Box(6, "   2");
  expected.Box(10, "  42");
  expected.Box(99, "   1");  // the return address the JSR pushed
  expected.MoveMarker(0, 1);
  expected.Put(kFieldRow, kPCColumn, "   1");
  expected.Put(kFieldRow, kOutputColumn, "  42", true);
  expected.cursor = kAfterPC;
  EXPECT_TRUE(WaitForPicture(h, expected, "42 output, SP back at 99, halted on box 01"));

  h.Send("q");
  EXPECT_EQ(h.WaitForExit(), 0);
}

TEST_F(CommandLoopE2E, AKeyStopsAnEndlessRun) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StartEndlessLoop(h));

  // "x" means nothing: it stops the run and is dropped. How far box 50 has counted by
  // then depends on the speed of the machine, and the count may have gone round past
  // 9999 to -999 any number of times; only where the run stopped is fixed.
  const std::size_t mark = h.bytes_received();
  h.Send("x");
  ASSERT_TRUE(WaitForQuiet(h));
  const Picture stopped = Snapshot(h);
  const int marker = MarkerBox(h);
  ASSERT_TRUE(marker == 0 || marker == 1) << h.Dump();
  const int count = BoxValue(h, 50);
  Picture expected = StartPicture();
  expected.Box(0, "1250");
  expected.Box(1, " 700");
  expected.Box(50, BoxText(h, 50));
  expected.MoveMarker(0, marker);
  expected.Put(kFieldRow, kPCColumn, marker == 0 ? "   0" : "   1");
  expected.cursor = kAfterPC;
  EXPECT_EQ(stopped, expected);
  EXPECT_EQ(Bells(h.transcript().substr(mark)), 0);

  // Stopped means idle: no CPU time spent and nothing drawn while nothing is typed.
  double before = CpuSeconds(h.pid());
  PumpFor(h, milliseconds(1500));
  EXPECT_LT(CpuSeconds(h.pid()) - before, 0.2);
  EXPECT_EQ(Snapshot(h), stopped);

  // One step does exactly one instruction from where the run stopped.
  h.Send("O");
  const int next = marker == 0 ? 1 : 0;
  const int next_count = marker == 0 ? Incremented(count) : count;
  ASSERT_TRUE(h.WaitFor([&] { return MarkerBox(h) == next && BoxValue(h, 50) == next_count; },
                        "one step"));
  ASSERT_TRUE(WaitForQuiet(h));
  EXPECT_EQ(MarkerBox(h), next);
  EXPECT_EQ(BoxValue(h, 50), next_count);

  // Continue runs on from there; Esc stops the run and ends the program.
  h.Send("c");
  EXPECT_TRUE(h.WaitFor([&] { return BoxValue(h, 50) != next_count; }, "the run to go on"));
  h.Send(kEsc);
  EXPECT_EQ(h.WaitForExit(), 0);
  EXPECT_TRUE(LeftTheAlternateScreen(h));
}

TEST_F(CommandLoopE2E, AnExitKeyEndsARunningProgram) {
  for (std::string_view key : {std::string_view("e"), std::string_view("Q"), kEsc}) {
    SCOPED_TRACE(key == kEsc ? "Esc" : std::string(key));
    VeldanSession run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(StartEndlessLoop(run.h));
    run.h.Send(key);
    EXPECT_EQ(run.h.WaitForExit(), 0);
    EXPECT_TRUE(LeftTheAlternateScreen(run.h));
    EXPECT_EQ(run.dir.Names(), std::vector<std::string>{});
  }
}

TEST_F(CommandLoopE2E, SaveZapAndLoadBringTheBoxesBack) {
  ASSERT_TRUE(Start());
  h.Send("12\r-34\r9999\r");
  ASSERT_TRUE(h.WaitFor([&] { return MarkerBox(h) == 3; }, "three boxes typed"));

  h.Send("S12\r");
  const std::string file = dir.File("12.OBJ");
  ASSERT_TRUE(h.WaitFor(
      [&] {
        std::error_code error;
        return std::filesystem::file_size(file, error) == 600 && !error &&
               Cells(h, kFieldRow, 8, 17) == "input>  12";
      },
      "12.OBJ of 600 bytes and the prompt closed"));
  std::string lines = "  12\r\n -34\r\n9999\r\n";
  for (int k = 3; k < 100; ++k) lines += "   0\r\n";
  EXPECT_EQ(dir.Read("12.OBJ"), lines);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"12.OBJ"});

  // Zap: the start-up screen again, but for the file number in the input field.
  h.Send("Z");
  Picture zapped = StartPicture();
  zapped.Put(kFieldRow, kInputColumn, "  12");
  zapped.cursor = {kFieldRow, kSPColumn + 4};
  ASSERT_TRUE(WaitForPicture(h, zapped, "every box 0 after Zap"));

  h.Send("L12\r");
  Picture loaded = zapped;
  loaded.Box(0, "  12");
  loaded.Box(1, " -34");
  loaded.Box(2, "9999");
  EXPECT_TRUE(h.WaitFor(
      [&] {
        Picture now = Snapshot(h);
        return now.text == loaded.text && now.reverse == loaded.reverse;
      },
      "the three boxes loaded back"))
      << "expected:\n"
      << loaded;
  EXPECT_EQ(dir.Read("12.OBJ"), lines);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"12.OBJ"});

  h.Send("E");
  EXPECT_EQ(h.WaitForExit(), 0);
}

// Ctrl+C, wherever the program is: "*Break*" at the cursor, then the pause on the next
// line until a key; exit status 0 and the terminal restored.
TEST_F(BreakE2E, CtrlCWritesBreakAtTheCursorAndPausesForAKey) {
  struct Case {
    const char* name;
    std::string keys;
    CursorPosition cursor;  // where the program has the cursor when Ctrl+C comes
    bool running = false;   // the keys start an endless run
  };
  const Case cases[] = {
      {"waiting for a command", "12\r", kAfterPC},
      {"in a number entry", "12", {3, 9}},
      {"at an INP prompt", "105R", {kFieldRow, kInputColumn}},
      {"during an endless run", "", kAfterPC, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    ASSERT_TRUE(run.Start());
    if (c.running) {
      ASSERT_TRUE(StartEndlessLoop(run.h));
    } else {
      run.h.Send(c.keys);
    }
    ASSERT_TRUE(run.h.WaitForCursor(c.cursor));

    run.h.Send("\x03");
    const CursorPosition at = c.cursor;
    EXPECT_TRUE(run.h.WaitFor(
        [&] {
          return Cells(run.h, at.row, at.column, at.column + 6) == "*Break*" &&
                 run.h.Row(at.row + 1).starts_with(kHitAnyKey) &&
                 run.h.Cursor() == CursorPosition{at.row + 1, 32};
        },
        "*Break* at the cursor and the pause on the next line"));
    EXPECT_EQ(EndPauseWithAKey(run.h), 0);
    EXPECT_TRUE(LeftTheAlternateScreen(run.h));
  }
}

TEST_F(BreakE2E, AKeyTypedWithTheBreakDoesNotEndThePause) {
  ASSERT_TRUE(Start());
  h.Send("12\r");
  ASSERT_TRUE(h.WaitForCursor(kAfterPC));
  h.Send("\x03k");
  ASSERT_TRUE(h.WaitFor([&] { return h.Row(kFieldRow + 1).starts_with(kHitAnyKey); },
                        "the pause"));
  PumpFor(h, milliseconds(1500));
  EXPECT_FALSE(HasEnded(h.pid())) << "the key typed ahead ended the pause";
  EXPECT_EQ(EndPauseWithAKey(h), 0);
}

TEST_F(BreakE2E, WithStandardInputRedirectedTheProgramEndsWithoutAPause) {
  for (bool running : {false, true}) {
    SCOPED_TRACE(running ? "during a run" : "waiting for a command");
    VeldanSession run;
    ASSERT_TRUE(run.Start([](Launch& launch) { launch.input_from_null = true; }));
    // Either way the cursor ends up after the PC field, where "*Break*" fits.
    if (running) {
      ASSERT_TRUE(StartEndlessLoop(run.h));
    } else {
      run.h.Send("12\r");
    }
    ASSERT_TRUE(run.h.WaitForCursor(kAfterPC));
    run.h.Send("\x03");
    EXPECT_EQ(run.h.WaitForExit(), 0);
    EXPECT_NE(run.h.transcript().find("*Break*"), std::string::npos);
    EXPECT_EQ(run.h.transcript().find(kHitAnyKey), std::string::npos);
    EXPECT_TRUE(LeftTheAlternateScreen(run.h));
  }
}

}  // namespace
}  // namespace veldan::e2e
