// Failures on a real terminal: an overflow that ends the program through FatalError
// (the message line on the screen and on standard error, the pause, exit status 0),
// and a Load that fails without ending it (row 24 and a beep).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "support/terminal_harness.h"

namespace veldan::e2e {
namespace {

using FatalErrorE2E = VeldanE2E;

// A program file: the given lines, then lines "   0" up to 100.
std::string ProgramFile(std::vector<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  for (std::size_t k = lines.size(); k < 100; ++k) text += "   0\r\n";
  return text;
}

TEST_F(FatalErrorE2E, AnOverflowShowsTheMessagePausesAndEndsWithStatusZero) {
  // 00: LDA # 30000, 02: ADD # 5000, 04: HLT. 30000 + 5000 leaves the 16-bit range.
  dir.Write("1.OBJ", ProgramFile({"   3", "30000", "   5", " 5000"}));
  ASSERT_TRUE(Start());
  h.Send("L1\r");
  // 30000 does not fit in four cells: it shows as "%30000", over the frame on its right.
  ASSERT_TRUE(h.WaitFor([&] { return Cells(h, 3, 14, 19) == "%30000"; }, "the program loaded"));

  h.Send("R");
  const std::string message =
      "Overflow in line No line number in module VELDAN   at address 0001:0002";
  // The screen as the run leaves it, then the message on row 24 under the cursor (the
  // PC field of row 23), and the line end before the pause scrolls it all up a row.
  Picture before = StartPicture();
  before.Box(0, "   3");
  before.Put(3, 14, "%30000");
  before.Box(2, "   5");
  before.Box(3, "5000");
  before.MoveMarker(0, 3);
  before.Put(kFieldRow, kPCColumn, "   3");
  before.Put(kFieldRow, kACColumn, "%30000");
  before.Put(kFieldRow, kInputColumn, "   1");
  before.Put(24, 1, message);
  Picture expected;
  for (std::size_t row = 1; row < 25; ++row) {
    expected.text.push_back(before.text[row]);
    expected.reverse.push_back(before.reverse[row]);
  }
  expected.text.push_back(Pad(kHitAnyKey));
  expected.reverse.push_back(kBlankRow);
  expected.cursor = {25, 32};
  EXPECT_TRUE(WaitForPicture(h, expected, "the message and the pause"));

  EXPECT_EQ(EndPauseWithAKey(h), 0);
  // The message goes to standard error too, once the terminal is restored.
  std::size_t left = LeftAlternateScreenAt(h);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(h.transcript().find(message + "\r\n", left), std::string::npos);
  EXPECT_EQ(h.Row(1), Pad(message));
  EXPECT_EQ(h.Cursor(), (CursorPosition{2, 1}));
}

TEST_F(FatalErrorE2E, WithStandardInputRedirectedThereIsNoPause) {
  // 00: JMP 26; 26: INC 27; 27: 32767. The failing box, 26, is 001A in the message.
  std::vector<std::string> lines(28, "   0");
  lines[0] = " 726";
  lines[26] = "1227";
  lines[27] = "32767";
  dir.Write("9.OBJ", ProgramFile(lines));
  ASSERT_TRUE(Start([](Launch& launch) { launch.input_from_null = true; }));
  h.Send("L9\rR");

  EXPECT_EQ(h.WaitForExit(), 0);
  const std::string message =
      "Overflow in line No line number in module VELDAN   at address 0005:001A";
  std::size_t left = LeftAlternateScreenAt(h);
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(h.transcript().find(message + "\r\n", left), std::string::npos);
  EXPECT_EQ(h.transcript().find(kHitAnyKey), std::string::npos);
}

// A Load that fails leaves every box as it was, says why on row 24 and beeps; the
// program goes on.
TEST(LoadFailureE2E, ShowsTheCauseOnRow24WithABeepAndChangesNoBox) {
  struct Case {
    const char* name;
    std::string number;
    std::string message;  // "" for none
  };
  const Case cases[] = {
      {"a number out of range", "2", "Overflow"},
      {"a file that runs short", "3", "Input past end of file"},
      {"a directory under the name", "4", "Path/File access error"},
      {"a missing file", "5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VeldanSession run;
    ScratchDirectory& dir = run.dir;
    std::vector<std::string> lines(6, "   1");
    lines[5] = "40000";
    dir.Write("2.OBJ", ProgramFile(lines));
    dir.Write("3.OBJ", "   5\r\n   6\r\n");
    ASSERT_EQ(mkdir(dir.File("4.OBJ").c_str(), 0755), 0);
    const std::vector<std::string> files = dir.Names();

    ASSERT_TRUE(run.Start());
    TerminalHarness& h = run.h;
    h.Send("11\r22\r");
    ASSERT_TRUE(h.WaitFor([&] { return MarkerBox(h) == 2; }, "two boxes typed"));
    const Picture typed = Snapshot(h);

    // The message stands over the frame of row 24 from column 1.
    Picture with_message = StartPicture();
    with_message.Put(24, 1, c.message);
    const std::string row24 = with_message.text[23];
    const std::string frame24 = Pad(kStartScreen[23]);

    const std::size_t mark = h.bytes_received();
    h.Send("L" + c.number + "\r");
    ASSERT_TRUE(h.WaitFor(
        [&] {
          return Bells(h.transcript().substr(mark)) == 1 && h.Row(24) == row24 &&
                 FieldText(h, kInputColumn) == "   " + c.number;
        },
        "the beep and the message"));
    Picture now = Snapshot(h);
    for (int row = 1; row <= 22; ++row) {
      EXPECT_EQ(now.text[row - 1], typed.text[row - 1]) << "row " << row;
      EXPECT_EQ(now.reverse[row - 1], typed.reverse[row - 1]) << "row " << row;
    }
    EXPECT_EQ(dir.Names(), files);

    // The message stands until the next prompt opens; Esc there cancels the prompt
    // only, and E ends the program as usual.
    h.Send("L");
    EXPECT_TRUE(h.WaitFor(
        [&] { return h.Row(24) == frame24 && Cells(h, kFieldRow, 8, 13) == "file#>"; },
        "the next prompt, with the message gone"));
    h.Send(kEsc);
    EXPECT_TRUE(h.WaitFor([&] { return Cells(h, kFieldRow, 8, 13) == "input>"; },
                          "the prompt closed"));
    h.Send("E");
    EXPECT_EQ(h.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace veldan::e2e
