// Save and Load as the simulator's commands, on the screen model and a scratch directory:
// the prompt, the files they write and read, the beep and the message of a failure. What
// the files layer replaces, refuses and reads (links, FIFOs, permissions, a full medium)
// is tested where it lives, in tests/files/program_disk_test.cc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "command/file_commands.h"
#include "command/machine_view.h"
#include "files/program_disk.h"
#include "screen/layout.h"
#include "support/headless.h"
#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// A reset simulator whose program files live in a fresh scratch directory.
class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.sim.ProgramDirectory = scratch.path();
    ResetMachine(h.sim);
  }

  void WriteFile(const std::string& name, const std::string& bytes) { scratch.Write(name, bytes); }
  std::string ReadFile(const std::string& name) { return scratch.Read(name); }
  std::vector<std::string> Listing() { return scratch.Names(); }
  void Save(std::string_view keys) {
    h.keys.Type(keys);
    SaveProgram(h.sim);
  }
  void Load(std::string_view keys) {
    h.keys.Type(keys);
    LoadProgram(h.sim);
  }
  // Stores a recognisable program: box k holds 3k - 100.
  void StoreSample() {
    for (int k = 0; k < kBoxCount; ++k) StoreBox(h.sim, k, static_cast<Word>(3 * k - 100));
  }
  // The memory and the rows that show it, to compare before and after a command.
  std::string Boxes() const {
    std::ostringstream out;
    for (Word v : h.sim.machine.Memory) out << v << ' ';
    for (int row = 3; row <= 21; row += 2) out << h.Row(row) << '\n';
    return out.str();
  }
  // Row 24 from column 1 to the first cell the frame draws.
  std::string MessageCells() const { return h.screen().Text(24, 1, 39); }

  Headless h;
  ScratchDirectory scratch;
  const fs::path dir{scratch.path()};
};

const std::string kBlankMessage(39, ' ');

std::string MessageIn39(std::string_view message) {
  std::string cells(message);
  cells.resize(39, ' ');
  return cells;
}

TEST_F(ProgramFilesTest, SaveWritesEveryBoxAsAFourCharacterLine) {
  StoreBox(h.sim, 0, -999);
  StoreBox(h.sim, 1, 9999);
  StoreBox(h.sim, 2, 7);
  Save("12\r");
  EXPECT_EQ(Listing(), std::vector<std::string>{"12.OBJ"});
  EXPECT_EQ(ReadFile("12.OBJ"), "-999\r\n9999\r\n   7\r\n" + Lines("   0\r\n", 97));
  EXPECT_EQ(h.screen().Text(23, 8, 13), "input>");
  EXPECT_EQ(h.screen().RowReverse(23), std::string(80, ' '));
  EXPECT_EQ(h.Number(InputField), "  12");
  EXPECT_TRUE(IsEnter(h.sim.PendingKey));
  EXPECT_EQ(h.screen().beeps(), 0);
}

TEST_F(ProgramFilesTest, SaveOfAResetMachineReplacesALongerFileWithSixHundredBytes) {
  WriteFile("12.OBJ", std::string(1000, 'x'));
  Save("0012\r");  // leading zeros name the same file
  EXPECT_EQ(h.Number(InputField), "  12");
  EXPECT_EQ(Listing(), std::vector<std::string>{"12.OBJ"});
  EXPECT_EQ(ReadFile("12.OBJ"), Lines("   0\r\n", 100));
}

// Shows row 23 whenever the console brings the terminal up to date.
class RowRecorder final : public Presenter {
 public:
  void Show(const Screen& screen, bool) override {
    shown.push_back(screen.Text(23, 8, 13) + "|" + screen.RowReverse(23).substr(7, 6));
  }
  void Bell() override {}
  std::vector<std::string> shown;
};

TEST(FilePrompt, ShowsFileInReverseVideoWhileTheNumberIsTyped) {
  RowRecorder recorder;
  ScriptedKeys keys;
  Simulator sim(recorder, keys);
  ResetMachine(sim);
  sim.ProgramDirectory = "/nonexistent-veldan-directory";
  keys.Type("5\x1b");
  LoadProgram(sim);
  ASSERT_EQ(recorder.shown.size(), 2u);  // waiting for "5", then for Esc
  EXPECT_EQ(recorder.shown[0], "file#>|######");
  EXPECT_EQ(recorder.shown[1], "file#>|######");
  EXPECT_EQ(sim.console.screen().Text(23, 8, 17), "input>   5");
  EXPECT_EQ(sim.console.screen().RowReverse(23), std::string(80, ' '));
}

TEST_F(ProgramFilesTest, ACancelledPromptTouchesNoFile) {
  struct Case {
    const char* what;
    Key last;  // the key that ends the entry
    std::string typed;
    const char* field;
  };
  const Case cases[] = {
      {"Enter alone", CharKey('\r'), "", "   0"},
      {"zero", CharKey('\r'), "0", "   0"},
      {"a negative number", CharKey('\r'), "-5", "  -5"},
      {"Esc", CharKey('\x1b'), "12", "  12"},
      {"a command letter", CharKey('s'), "12", "  12"},
      {"a cursor key", ExtendedKey(kScanRight), "12", "  12"},
  };
  WriteFile("12.OBJ", "  42\r\n" + Lines("   0\r\n", 99));
  StoreSample();
  const std::string boxes = Boxes();
  for (auto command : {SaveProgram, LoadProgram}) {
    for (const Case& c : cases) {
      h.keys.Type(c.typed);
      h.keys.Add(c.last);
      h.sim.PendingKey.clear();
      command(h.sim);
      EXPECT_EQ(h.sim.PendingKey, c.last) << c.what;
      EXPECT_EQ(h.Number(InputField), c.field) << c.what;
      EXPECT_EQ(h.screen().Text(23, 8, 13), "input>") << c.what;
    }
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"12.OBJ"});
  EXPECT_EQ(ReadFile("12.OBJ"), "  42\r\n" + Lines("   0\r\n", 99));
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_EQ(h.screen().beeps(), 0);
}

TEST_F(ProgramFilesTest, LoadRestoresEveryBoxOfASaveButNoRegister) {
  SetPC(h.sim, 42);
  SetAC(h.sim, -17);
  SetSP(h.sim, 90);
  StoreSample();
  const Word wide[] = {10000, -1000, 32767, -32768};
  for (int i = 0; i < 4; ++i) StoreBox(h.sim, 5 + i, wide[i]);
  const std::string boxes = Boxes();
  Save("7\r");
  h.sim.PendingKey.clear();
  EXPECT_EQ(ReadFile("7.OBJ").substr(18, 45),
            " -91\r\n -88\r\n%10000\r\n%-1000\r\n%32767\r\n%-32768\r\n");

  for (int k = 0; k < kBoxCount; ++k) StoreBox(h.sim, k, 0);
  Load("7\r");
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_EQ(h.screen().Text(3, 42, 47), "%10000");  // box 05 runs over the line at its right
  EXPECT_EQ(h.sim.machine.PC, 42);
  EXPECT_EQ(h.Marker(42), ">");
  EXPECT_EQ(h.sim.machine.AC, -17);
  EXPECT_EQ(h.sim.machine.SP, 90);
  EXPECT_EQ(h.Number(ACField), " -17");
  EXPECT_EQ(h.screen().beeps(), 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{"7.OBJ"});
}

TEST_F(ProgramFilesTest, LoadOfAMissingOrNearlyEmptyFileOnlyBeeps) {
  WriteFile("1.OBJ", "");
  WriteFile("2.OBJ", "5");
  StoreSample();
  const std::string boxes = Boxes();
  for (const char* keys : {"1\r", "2\r", "3\r"}) {
    int beeps = h.screen().beeps();
    Load(keys);
    EXPECT_EQ(h.screen().beeps(), beeps + 1) << keys;
    EXPECT_EQ(MessageCells(), kBlankMessage) << keys;
    h.sim.PendingKey.clear();
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"1.OBJ", "2.OBJ"}));
  EXPECT_EQ(ReadFile("1.OBJ"), "");
  EXPECT_EQ(ReadFile("2.OBJ"), "5");
  EXPECT_EQ(Boxes(), boxes);
}

TEST_F(ProgramFilesTest, AFailedLoadStoresNothingAndSaysWhy) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
    const char* message;
  };
  const Case cases[] = {
      {"a directory in the file's place", [](const fs::path& file) { fs::create_directory(file); },
       "Path/File access error"},
      {"a file that ends early", [](const fs::path& file) { std::ofstream(file) << "5\r"; },
       "Input past end of file"},
      // The simulator keeps to its own messages: a file too large is a failure of the device.
      {"a file too large to be a program",
       [](const fs::path& file) {
         std::ofstream(file) << "1\r\n";
         fs::resize_file(file, kMaxProgramFileBytes + 1);
       },
       "Device I/O error"},
  };
  StoreSample();
  const std::string boxes = Boxes();
  for (const Case& c : cases) {
    c.make(dir / "4.OBJ");
    const std::vector<std::string> listing = Listing();
    int beeps = h.screen().beeps();
    Load("4\r");
    h.sim.PendingKey.clear();
    EXPECT_EQ(MessageCells(), MessageIn39(c.message)) << c.what;
    EXPECT_EQ(h.sim.FileMessage, c.message) << c.what;
    EXPECT_EQ(h.screen().beeps(), beeps + 1) << c.what;
    EXPECT_EQ(Boxes(), boxes) << c.what;
    EXPECT_EQ(Listing(), listing) << c.what;
    fs::remove_all(dir / "4.OBJ");
  }
}

TEST_F(ProgramFilesTest, TheMessageStandsUntilTheNextPromptOpens) {
  Headless fresh;
  ResetMachine(fresh.sim);
  WriteFile("4.OBJ", "5\r");
  Load("4\r");
  h.sim.PendingKey.clear();
  EXPECT_EQ(h.screen().Text(24, 1, 30), "Input past end of file        ");
  EXPECT_EQ(h.screen().Text(24, 40, 80), fresh.screen().Text(24, 40, 80));

  h.keys.Type("9");
  h.keys.Add(CharKey('\x1b'));
  SaveProgram(h.sim);  // cancelled, but the prompt opened
  EXPECT_EQ(h.Row(24), fresh.Row(24));
  EXPECT_EQ(h.sim.FileMessage, "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"4.OBJ"});
}

TEST_F(ProgramFilesTest, ASaveOverADirectoryLeavesTheDiskAsItWas) {
  fs::create_directory(dir / "6.OBJ");
  WriteFile("6.OBJ/inside", "kept");
  StoreSample();
  const std::string boxes = Boxes();
  Save("6\r");
  EXPECT_EQ(h.sim.FileMessage, "Path/File access error");
  EXPECT_EQ(MessageCells(), MessageIn39("Path/File access error"));
  EXPECT_EQ(h.screen().beeps(), 1);
  EXPECT_EQ(Listing(), std::vector<std::string>{"6.OBJ"});
  EXPECT_EQ(ReadFile("6.OBJ/inside"), "kept");
  EXPECT_EQ(Boxes(), boxes);
}

}  // namespace
}  // namespace veldan::testing
