// The web page's own rules, natively: what each key event of the browser means to the
// program, which files from the computer the page stores as program files, and the
// messages the simulator sends the page, read back with a JSON reader as the page reads
// them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/machine_view.h"
#include "files/program_disk.h"
#include "support/headless.h"
#include "support/scratch_directory.h"
#include "web/host/page_files.h"
#include "web/host/page_keys.h"
#include "web/host/page_messages.h"

namespace veldan::testing {
namespace {

TEST(PageKeys, MapEachKeyOfThePage) {
  using Kind = PageKey::Kind;
  struct Case {
    const char* name;
    bool ctrl, alt, meta;
    PageKey expected;
  };
  const Case cases[] = {
      {"7", false, false, false, {Kind::kKey, "7"}},
      {"-", false, false, false, {Kind::kKey, "-"}},
      {"r", false, false, false, {Kind::kKey, "r"}},
      {"R", false, false, false, {Kind::kKey, "R"}},
      {" ", false, false, false, {Kind::kKey, " "}},
      {"~", false, false, false, {Kind::kKey, "~"}},
      {"Enter", false, false, false, {Kind::kKey, CharKey(kEnterCode)}},
      {"Backspace", false, false, false, {Kind::kKey, CharKey(kBackspaceCode)}},
      {"Escape", false, false, false, {Kind::kKey, CharKey(kEscCode)}},
      {"Esc", false, false, false, {Kind::kKey, CharKey(kEscCode)}},
      {"ArrowUp", false, false, false, {Kind::kKey, ExtendedKey(kScanUp)}},
      {"ArrowDown", false, false, false, {Kind::kKey, ExtendedKey(kScanDown)}},
      {"ArrowLeft", false, false, false, {Kind::kKey, ExtendedKey(kScanLeft)}},
      {"ArrowRight", false, false, false, {Kind::kKey, ExtendedKey(kScanRight)}},
      {"Left", false, false, false, {Kind::kKey, ExtendedKey(kScanLeft)}},
      {"Home", false, false, false, {Kind::kKey, ExtendedKey(kScanHome)}},
      {"End", false, false, false, {Kind::kKey, ExtendedKey(kScanEnd)}},
      {"PageDown", false, false, false, {Kind::kKey, ExtendedKey(81)}},
      {"Delete", false, false, false, {Kind::kKey, ExtendedKey(83)}},
      // Keys the program ignores, but which end a number and stop a run as any key does.
      {"é", false, false, false, {Kind::kKey, ExtendedKey(0)}},
      {"€", false, false, false, {Kind::kKey, ExtendedKey(0)}},
      // The break key, with either case of the letter (Caps Lock, Shift).
      {"c", true, false, false, {Kind::kBreak, ""}},
      {"C", true, false, false, {Kind::kBreak, ""}},
      // The browser's own: shortcuts, focus, function keys, modifiers alone.
      {"c", true, true, false, {}},
      {"c", false, false, true, {}},
      {"r", true, false, false, {}},
      {"7", false, true, false, {}},
      {"Enter", true, false, false, {}},
      {"Tab", false, false, false, {}},
      {"F5", false, false, false, {}},
      {"Shift", false, false, false, {}},
      {"Control", false, false, false, {}},
      {"Dead", false, false, false, {}},
      {"Unidentified", false, false, false, {}},
      {"", false, false, false, {}},
      {"ab", false, false, false, {}},
  };
  for (const Case& c : cases) {
    PageKey key = KeyFromPage(c.name, c.ctrl, c.alt, c.meta);
    EXPECT_EQ(key.kind, c.expected.kind) << '"' << c.name << '"' << c.ctrl << c.alt << c.meta;
    EXPECT_EQ(key.key, c.expected.key) << '"' << c.name << '"' << c.ctrl << c.alt << c.meta;
  }
}

TEST(PageFiles, OnlyTheNamesSaveGivesAreProgramFiles) {
  struct Case {
    const char* name;
    int number;
  };
  const Case cases[] = {
      {"1.OBJ", 1},  {"12.OBJ", 12},          {"9999.OBJ", 9999},
      {"0.OBJ", 0},  {"012.OBJ", 0},          {"10000.OBJ", 0},
      {"12.obj", 0}, {"-5.OBJ", 0},           {"+5.OBJ", 0},
      {".OBJ", 0},   {"12.OBJ.tmp", 0},       {"x12.OBJ", 0},
      {"12", 0},     {".12.OBJ.42.0.tmp", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFileNumber(c.name), c.number) << c.name;
}

TEST(PageFiles, AFileFromElsewhereGetsTheNumberItsNameSuggests) {
  struct Case {
    const char* name;
    int number;
  };
  const Case cases[] = {
      {"7.OBJ", 7},      {"0042.obj", 42},  {"12.Obj", 12},  {"9999.OBJ", 9999},
      {"0.OBJ", 0},      {"10000.obj", 0},  {"mine.txt", 0}, {"7.txt", 0},
      {"7", 0},          {"-7.OBJ", 0},     {"7.OBJ.bak", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberInName(c.name), c.number) << c.name;
}

TEST(PageFiles, ALargeFileIsToldFromItsSizeAndItsFirstBytes) {
  // The page reads one byte more than the file reader takes, whatever the file's size.
  const std::string first(kMaxProgramFileBytes + 1, '0');
  ProgramWords words{};
  EXPECT_EQ(CheckProgramFile(first, std::uint64_t{1} << 40, words),
            "File too large: 1099511627776 bytes, over the limit of 16 MiB");
  EXPECT_EQ(CheckProgramFile(std::string(kMaxProgramFileBytes, '0'), kMaxProgramFileBytes, words),
            "Input past end of file");
  EXPECT_EQ(FileSizeRefusal(kMaxProgramFileBytes), "");
  EXPECT_EQ(FileSizeRefusal(kMaxProgramFileBytes + 1),
            "File too large: 16777217 bytes, over the limit of 16 MiB");
}

// A file from the computer is read as Load reads it before the page stores it: what the
// check accepts, L loads the same; what it refuses, Load refuses.
class PageFilesTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

TEST_F(PageFilesTest, WhatTheCheckAcceptsLLoadsTheSame) {
  // Written by hand, not by Save: several numbers a line, none right-aligned.
  std::string bytes = "105,7 -3\r\n";
  for (int line = 0; line < 97; ++line) bytes += "0\r\n";
  bytes += "40000\r\n";  // after the 100th number: never read
  ProgramWords words{};
  ASSERT_EQ(CheckProgramFile(bytes, bytes.size(), words), "");
  EXPECT_EQ(words[0], 105);
  EXPECT_EQ(words[1], 7);
  EXPECT_EQ(words[2], -3);

  Headless h;
  h.sim.ProgramDirectory = dir.path();
  dir.Write("12.OBJ", bytes);
  ResetMachine(h.sim);
  h.keys.Type("L12\r");
  ASSERT_THROW(CommandLoop(h.sim), KeysExhausted);
  for (int k = 0; k < kBoxCount; ++k) {
    EXPECT_EQ(h.sim.machine.Memory[static_cast<std::size_t>(k)], words[static_cast<std::size_t>(k)])
        << "box " << k;
  }
}

TEST_F(PageFilesTest, RefusesWhatLoadRefusesWithLoadsMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::string zeros = [] {
    std::string text;
    for (int line = 0; line < 100; ++line) text += "0\r\n";
    return text;
  }();
  const Case cases[] = {
      {"empty", "", "No program in the file"},
      {"one byte", "5", "No program in the file"},
      {"two numbers only", "5\r\n6\r\n", "Input past end of file"},
      {"binary", std::string{'\x7f', 'E', 'L', 'F', '\0', '\0', '\x01', '\x02'},
       "Input past end of file"},
      {"a number out of range", "1\r\n40000\r\n" + zeros, "Overflow"},
      {"larger than Load reads", std::string(kMaxProgramFileBytes + 1, '0'),
       "File too large: 16777217 bytes, over the limit of 16 MiB"},
  };
  for (const Case& c : cases) {
    ProgramWords words{};
    words[0] = 77;
    EXPECT_EQ(CheckProgramFile(c.bytes, c.bytes.size(), words), c.message) << c.what;
    EXPECT_EQ(words[0], 77) << c.what << ": the words are untouched";
    // Load in the simulator refuses it too: box 00 keeps its number.
    if (c.bytes.size() > 1 && c.bytes.size() <= kMaxProgramFileBytes) {
      Headless h;
      h.sim.ProgramDirectory = dir.path();
      dir.Write("3.OBJ", c.bytes);
      ResetMachine(h.sim);
      h.keys.Type("77\rL3\r");
      ASSERT_THROW(CommandLoop(h.sim), KeysExhausted);
      EXPECT_EQ(h.Number(0), "  77") << c.what;
    }
  }
}

TEST(PageMessages, AReportNamesTheStopAndListsWhatChanged) {
  RunReport report;
  report.command = 'R';
  report.stop = Stop::kEmptyStack;
  report.at_breakpoint = true;
  report.steps = 40'000'000'001;
  report.ac = -999;
  report.changed_boxes.set(7);
  report.changed_boxes.set(99);
  report.changed_registers = kChangedPC | kChangedSP;
  const auto json = nlohmann::json::parse(ReportPayload(report));
  EXPECT_EQ(json.at("command"), "R");
  EXPECT_EQ(json.at("stop"), "empty-stack");
  EXPECT_EQ(json.at("byKey"), false);
  EXPECT_EQ(json.at("breakpoint"), true);
  EXPECT_EQ(json.at("steps"), 40'000'000'001);
  EXPECT_EQ(json.at("ac"), -999);
  EXPECT_EQ(json.at("changedBoxes"), (std::vector<int>{7, 99}));
  EXPECT_EQ(json.at("changedRegisters"), (std::vector<std::string>{"PC", "SP"}));
}

TEST(PageMessages, ARowDrawnIsTheScreensTextWhateverItHolds) {
  const std::string text = "\u2502 \"quoted\" C:\\path \x01 >42";
  const auto json = nlohmann::json::parse(DrawPayload({{23, text, "#  "}}, 24, 76));
  EXPECT_EQ(json.at("rows")[0].at("text"), text);
  EXPECT_EQ(json.at("rows")[0].at("reverse"), "#  ");
  EXPECT_EQ(json.at("cursor").at("column"), 76);
}

// What the page is told of the numbers read and written: those it has not been told, or
// all the log still holds when it may have missed some.
TEST(PageMessages, TheNumbersReadAndWrittenAreToldFromWhereThePageStands) {
  IoLog log;
  log.Clear();  // a Run: series 1
  for (int n = 1; n <= 3; ++n) log.Wrote(static_cast<Word>(n));
  struct Case {
    std::int64_t told;
    std::uint64_t from;
    std::vector<int> values;
  };
  for (const Case& c : {Case{-1, 0, {1, 2, 3}}, Case{2, 2, {3}}, Case{3, 3, {}}}) {
    const auto json = nlohmann::json::parse(IoPayload(log, c.told));
    EXPECT_EQ(json.at("series"), 1);
    EXPECT_EQ(json.at("total"), 3);
    EXPECT_EQ(json.at("from"), c.from) << "told " << c.told;
    std::vector<int> values;
    for (const auto& entry : json.at("entries")) {
      EXPECT_EQ(entry.at("output"), true);
      values.push_back(entry.at("value"));
    }
    EXPECT_EQ(values, c.values) << "told " << c.told;
  }
  // More numbers since than the log keeps: from the first it still holds.
  for (std::uint64_t n = 0; n < IoLog::kKept; ++n) log.Read(5);
  const auto json = nlohmann::json::parse(IoPayload(log, 1));
  EXPECT_EQ(json.at("from"), 3);
  EXPECT_EQ(json.at("entries").size(), IoLog::kKept);
  EXPECT_EQ(json.at("entries")[0].at("output"), false);
}

}  // namespace
}  // namespace veldan::testing
