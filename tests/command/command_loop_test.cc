// The command loop driven by scripted keys: cursor keys, typed numbers, run control and
// the keys that a number entry, a step or a run hands on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "command/command_loop.h"
#include "command/machine_view.h"
#include "command/startup.h"
#include "screen/layout.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

const Key kEnter = CharKey(kEnterCode);
const Key kEsc = CharKey(kEscCode);

class CommandLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { StartSimulator(h.sim); }

  // Dispatches the scripted keys until they run out; the end of the program if it ended.
  std::optional<ProgramEnd::Reason> Drive() { return h.DriveCommandLoop(); }

  void Program(std::initializer_list<std::pair<int, int>> words) {
    for (auto [box, word] : words) StoreBox(h.sim, box, static_cast<Word>(word));
  }

  MachineState& m() { return h.sim.machine; }
  Headless h;
};

TEST_F(CommandLoopTest, CursorKeysMoveTheMarkerAndWrap) {
  struct Case {
    int from;
    Key key;
    int to;
  };
  std::vector<Case> cases = {
      {41, kEnter, 42},
      {99, kEnter, 0},
      {9, ExtendedKey(kScanRight), 10},
      {98, ExtendedKey(kScanRight), 99},
      {99, ExtendedKey(kScanRight), 0},
      {0, ExtendedKey(kScanLeft), 99},
      {1, ExtendedKey(kScanLeft), 0},
      {10, ExtendedKey(kScanLeft), 9},
      {10, ExtendedKey(kScanUp), 0},
      {45, ExtendedKey(kScanUp), 35},
      {89, ExtendedKey(kScanDown), 99},
      {45, ExtendedKey(kScanDown), 55},
      {57, ExtendedKey(kScanHome), 0},
      {3, ExtendedKey(kScanEnd), 99},
      {42, ExtendedKey(59), 42},      // F1
      {42, ExtendedKey(73), 42},      // Page Up
      {42, ExtendedKey(82), 42},      // Insert
      {42, ExtendedKey(83), 42},      // Delete
      {42, CharKey('\0'), 42},        // a lone NUL
      {42, Key{'\0', 'H', 'x'}, 42},  // not a two-character key
  };
  // Up from the top row comes out on the bottom row in the same column, Down from the
  // bottom row on the top row.
  for (int column = 0; column < 10; ++column) {
    cases.push_back({column, ExtendedKey(kScanUp), 90 + column});
    cases.push_back({90 + column, ExtendedKey(kScanDown), column});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to));
    SetPC(h.sim, c.from);
    h.keys.Add(c.key);
    EXPECT_EQ(Drive(), std::nullopt);
    EXPECT_EQ(m().PC, c.to);
    EXPECT_EQ(h.Marker(c.to), ">");
    if (c.from != c.to) {
      EXPECT_EQ(h.Marker(c.from), " ");
    }
    EXPECT_EQ(h.Number(PCField), FormatNumber("####", c.to));
    EXPECT_EQ(h.sim.PendingKey, "");
  }
}

TEST_F(CommandLoopTest, ATypedNumberIsStoredAndItsEndingKeyActsNext) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int box10;
    int pc;
  };
  const Case cases[] = {
      {"Enter moves on", {"1", "2", kEnter}, 12, 11},
      {"an arrow moves", {"1", "2", ExtendedKey(kScanDown)}, 12, 20},
      {"a negative number", {"-", "5", kEnter}, -5, 11},
      {"a command runs", {"1", "2", "R"}, 12, 0},
      {"an ignored key", {"7", "x"}, 7, 10},
  };
  for (const Case& c : cases) {
    StartSimulator(h.sim);
    SetPC(h.sim, 10);
    for (const Key& key : c.keys) h.keys.Add(key);
    EXPECT_EQ(Drive(), std::nullopt) << c.name;
    EXPECT_EQ(m().Memory[10], c.box10) << c.name;
    EXPECT_EQ(h.Number(10), FormatNumber("####", c.box10)) << c.name;
    EXPECT_EQ(m().PC, c.pc) << c.name;
    EXPECT_EQ(h.Marker(c.pc), ">") << c.name;
  }
}

TEST_F(CommandLoopTest, ANumberEndedByEscIsStoredAndTheProgramEnds) {
  h.keys.Type("42");
  h.keys.Add(kEsc);
  EXPECT_EQ(Drive(), ProgramEnd::Reason::kExit);
  EXPECT_EQ(m().Memory[0], 42);
  EXPECT_EQ(h.Row(3), std::string(80, ' '));  // the screen was cleared
}

TEST_F(CommandLoopTest, ExitKeysInEitherCase) {
  for (Key key : {Key("e"), Key("E"), Key("q"), Key("Q"), kEsc}) {
    h.keys.Add(key);
    EXPECT_EQ(Drive(), ProgramEnd::Reason::kExit) << key;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(h.Row(row), std::string(80, ' '));
    StartSimulator(h.sim);
  }
}

TEST_F(CommandLoopTest, OtherKeysAreDroppedSilently) {
  h.keys.Type("+xX\t\b ");
  std::string before;
  for (int row = 1; row <= 25; ++row) before += h.Row(row);
  EXPECT_EQ(Drive(), std::nullopt);
  std::string after;
  for (int row = 1; row <= 25; ++row) after += h.Row(row);
  EXPECT_EQ(after, before);
  EXPECT_EQ(h.screen().beeps(), 0);
}

TEST_F(CommandLoopTest, TheRoadOfOneTypicalUse) {
  h.keys.Type("105\rR7\r");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[0], 105);
  EXPECT_EQ(m().Memory[5], 7);
  EXPECT_EQ(h.Number(0), " 105");
  EXPECT_EQ(h.Number(5), "   7");
  EXPECT_EQ(m().PC, 1);
  EXPECT_EQ(h.Marker(1), ">");
  EXPECT_EQ(h.Number(InputField), "   7");
  EXPECT_EQ(h.screen().Text(23, 8, 13), "input>");
}

TEST_F(CommandLoopTest, RunStartsAtBoxZeroWithAnEmptyStackAndKeepsAC) {
  // 00: LDA # 5   02: JSR 10   03: HLT   10: HLT (the subroutine never returns)
  Program({{0, 3}, {1, 5}, {2, 810}});
  h.keys.Type("r");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().AC, 5);
  EXPECT_EQ(m().SP, 98);
  EXPECT_EQ(m().PC, 10);
  StoreBox(h.sim, 1, 9);
  h.keys.Type("R");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().SP, 98);  // reset to 99 first, then one push
  EXPECT_EQ(m().AC, 9);
}

TEST_F(CommandLoopTest, RunRightAfterStartUpStopsAtOnce) {
  SetPC(h.sim, 30);
  SetSP(h.sim, 50);
  h.keys.Type("R");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().PC, 0);
  EXPECT_EQ(m().SP, 99);
  EXPECT_EQ(h.Number(SPField), "  99");
}

TEST_F(CommandLoopTest, ContinueAndOneStepGoOnFromPC) {
  // 00: INC 50   01: HLT   02: INC 50   03: INC 50   04: HLT
  Program({{0, 1250}, {2, 1250}, {3, 1250}});
  h.keys.Type("C");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[50], 1);
  EXPECT_EQ(m().PC, 1);
  h.keys.Type("c");  // stops again on the halt
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[50], 1);
  h.keys.Add(ExtendedKey(kScanRight));
  h.keys.Type("o");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[50], 2);
  EXPECT_EQ(m().PC, 3);
  h.keys.Type("C");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[50], 3);
  EXPECT_EQ(m().PC, 4);
  EXPECT_EQ(h.sim.PendingKey, "");
}

TEST_F(CommandLoopTest, AnInpEndedByAnotherKeyHandsTheKeyOn) {
  Program({{0, 105}});
  h.keys.Type("R7");
  h.keys.Add(ExtendedKey(kScanDown));
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[5], 0);
  EXPECT_EQ(m().PC, 10);  // the Down arrow moved the marker from the INP
  h.keys.Add(ExtendedKey(kScanUp));
  h.keys.Type("O3\r");  // asked again, now answered
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[5], 3);
  EXPECT_EQ(m().PC, 1);
}

TEST_F(CommandLoopTest, AKeyPressedDuringARunStopsItAndIsCarriedOut) {
  // An endless loop: 00: INC 50   01: JMP 00
  struct Case {
    const char* name;
    std::vector<Key> then;  // typed after the stopping key
    Key stop;
    int box50;  // ten steps before the key is seen: five INCs
    int box0;
    int pc;
    std::optional<ProgramEnd::Reason> end;
  };
  const Case cases[] = {
      {"O steps once more", {}, "O", 6, 1250, 1, std::nullopt},
      {"a digit opens an entry", {kEnter}, "5", 5, 5, 1, std::nullopt},
      {"Enter moves the marker", {}, kEnter, 5, 1250, 1, std::nullopt},
      {"Esc ends the program", {}, kEsc, 5, 1250, 0, ProgramEnd::Reason::kExit},
  };
  for (const Case& c : cases) {
    StartSimulator(h.sim);
    Program({{0, 1250}, {1, 700}});
    h.keys.Type("R");
    h.keys.Add(c.stop, 9);  // typed during the tenth step
    for (const Key& key : c.then) h.keys.Add(key);
    EXPECT_EQ(Drive(), c.end) << c.name;
    EXPECT_EQ(m().Memory[50], c.box50) << c.name;
    EXPECT_EQ(m().Memory[0], c.box0) << c.name;
    EXPECT_EQ(m().PC, c.pc) << c.name;
  }
}

TEST_F(CommandLoopTest, ContinueTypedDuringARunGoesOn) {
  Program({{0, 1250}, {1, 700}});
  h.keys.Type("R");
  h.keys.Add("C", 9);
  h.keys.Add("x", 10);
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(m().Memory[50], 11);  // 21 steps from box 00: 11 INCs
  EXPECT_EQ(h.keys.polls(), 21);  // one poll after each step, none before the first
}

TEST_F(CommandLoopTest, TheKeyThatEndsAFileNumberIsDropped) {
  h.sim.ProgramDirectory = "/nonexistent-veldan-directory";
  SetPC(h.sim, 30);
  for (const char* keys : {"S12R", "L12R", "s7\x1b", "l7\x1b", "S5\x1b"}) {
    h.keys.Type(keys);
    EXPECT_EQ(Drive(), std::nullopt) << keys;  // Esc did not end the program
    EXPECT_EQ(m().PC, 30) << keys;             // R did not run the program
    EXPECT_EQ(h.sim.PendingKey, "") << keys;
    EXPECT_EQ(h.screen().beeps(), 0) << keys;  // a cancelled prompt touches no file
  }
}

TEST_F(CommandLoopTest, ZapClearsTheBoxesButNotACOrTheFields) {
  // 00: LDA # 77   02: OUT 60
  Program({{0, 3}, {1, 77}, {2, 260}, {60, 1234}});
  h.keys.Type("Oo");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(h.Number(OutputField), "1234");
  StoreBox(h.sim, 70, 42);
  SetPC(h.sim, 66);
  SetSP(h.sim, 40);
  h.keys.Type("z");
  EXPECT_EQ(Drive(), std::nullopt);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(m().Memory[n], 0) << n;
  EXPECT_EQ(h.Number(70), "   0");
  EXPECT_EQ(h.Number(60), "   0");
  EXPECT_EQ(m().PC, 0);
  EXPECT_EQ(h.Marker(0), ">");
  EXPECT_EQ(h.Marker(66), " ");
  EXPECT_EQ(m().SP, 99);
  EXPECT_EQ(m().AC, 77);
  EXPECT_EQ(h.Number(ACField), "  77");
  EXPECT_EQ(h.Number(OutputField), "1234");
}

}  // namespace
}  // namespace veldan::testing
