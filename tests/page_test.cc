// The web page's own rules, natively: what each key event of the browser means to the
// program, and the program files that the page stores and offers for download.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/machine_view.h"
#include "files/program_disk.h"
#include "headless.h"
#include "scratch_directory.h"
#include "web/page_files.h"
#include "web/page_keys.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;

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

// Program files stored into a scratch directory, as the page stores them into its own.
class PageFilesTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

TEST_F(PageFilesTest, AStoredFileLoadsWithLAsUsual) {
  // Written by hand, not by Save: several numbers a line, none right-aligned.
  std::string bytes = "105,7 -3\r\n";
  for (int line = 0; line < 97; ++line) bytes += "0\r\n";
  EXPECT_EQ(StoreProgramFile(dir.path(), 12, bytes), "");
  EXPECT_EQ(dir.Read("12.OBJ"), bytes);

  Headless h;
  h.sim.ProgramDirectory = dir.path();
  ResetMachine(h.sim);
  h.keys.Type("L12\r");
  ASSERT_THROW(CommandLoop(h.sim), KeysExhausted);
  EXPECT_EQ(h.Number(0), " 105");
  EXPECT_EQ(h.Number(1), "   7");
  EXPECT_EQ(h.Number(2), "  -3");
}

TEST_F(PageFilesTest, StoringReplacesTheFileOfThatNumberWhole) {
  ASSERT_EQ(StoreProgramFile(dir.path(), 7, std::string(1000, 'x')), "");
  ASSERT_EQ(StoreProgramFile(dir.path(), 7, "5\r\n"), "");
  EXPECT_EQ(dir.Read("7.OBJ"), "5\r\n");
  // Nothing but the file itself is left in the directory.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"7.OBJ"});
}

TEST_F(PageFilesTest, RefusesWhatNoFileNumberOrLoadWouldTake) {
  EXPECT_EQ(StoreProgramFile(dir.path(), 0, "1"), "A file number is 1 to 9999.");
  EXPECT_EQ(StoreProgramFile(dir.path(), 10000, "1"), "A file number is 1 to 9999.");
  EXPECT_EQ(StoreProgramFile(dir.path(), 5, std::string(kMaxProgramFileBytes + 1, '0')),
            "This file is too large for a program file.");
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(PageFilesTest, AFailureOfTheDiskIsReportedAsLoadAndSaveReportIt) {
  fs::create_directory(dir.File("3.OBJ"));  // a directory cannot be replaced by a file
  EXPECT_EQ(StoreProgramFile(dir.path(), 3, "1"), "Path/File access error");
}

}  // namespace
}  // namespace veldan::testing
