// Save and Load end to end on the screen model and a scratch directory: the prompt, the
// files they write and read, and failures made real on the disk.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "command/file_commands.h"
#include "command/machine_view.h"
#include "files/program_disk.h"
#include "screen/layout.h"
#include "support/headless.h"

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
    std::string pattern = ::testing::TempDir() + "veldan-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    h.sim.ProgramDirectory = dir.string();
    ResetMachine(h.sim);
  }
  void TearDown() override {
    if (dir.empty()) return;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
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
  fs::path dir;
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
  EXPECT_EQ(Listing(), std::set<std::string>{"12.OBJ"});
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
  EXPECT_EQ(Listing(), std::set<std::string>{"12.OBJ"});
  EXPECT_EQ(ReadFile("12.OBJ"), Lines("   0\r\n", 100));
}

TEST_F(ProgramFilesTest, SaveKeepsThePermissionsOfTheFileItReplaces) {
  // The set-user-ID and set-group-ID bits are kept along with the rest, also where
  // writing the new bytes clears them.
  for (mode_t mode : {0640, 02640, 02750, 04700}) {
    WriteFile("3.OBJ", "old");
    ASSERT_EQ(::chmod((dir / "3.OBJ").c_str(), mode), 0);
    Save("3\r");
    h.sim.PendingKey.clear();
    EXPECT_EQ(h.sim.FileMessage, "") << std::oct << mode;
    EXPECT_EQ(ReadFile("3.OBJ").size(), 600u) << std::oct << mode;
    struct stat status {};
    ASSERT_EQ(::stat((dir / "3.OBJ").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST_F(ProgramFilesTest, SaveGoesPastStaleTemporaryFilesOfTheNamesItWouldTry) {
  // What a save of this process that never finished would have left beside 9.OBJ.
  const std::string stem = ".9.OBJ." + std::to_string(::getpid()) + ".";
  const std::set<std::string> stale = {stem + "0.tmp", stem + "1.tmp"};
  for (const std::string& name : stale) WriteFile(name, "stale");
  StoreSample();
  Save("9\r");
  EXPECT_EQ(h.sim.FileMessage, "");
  EXPECT_EQ(h.screen().beeps(), 0);
  EXPECT_EQ(ReadFile("9.OBJ").size(), 600u);
  EXPECT_TRUE(ReadFile("9.OBJ").starts_with("-100\r\n -97\r\n"));
  std::set<std::string> expected = stale;
  expected.insert("9.OBJ");
  EXPECT_EQ(Listing(), expected);
  for (const std::string& name : stale) EXPECT_EQ(ReadFile(name), "stale") << name;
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
  EXPECT_EQ(Listing(), std::set<std::string>{"12.OBJ"});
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
  EXPECT_EQ(Listing(), std::set<std::string>{"7.OBJ"});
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
  EXPECT_EQ(Listing(), (std::set<std::string>{"1.OBJ", "2.OBJ"}));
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
      // Opening a FIFO that no one writes to may not hang, and reading it gives no bytes.
      {"a FIFO in the file's place",
       [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       "Path/File access error"},
      {"a file that ends early", [](const fs::path& file) { std::ofstream(file) << "5\r"; },
       "Input past end of file"},
      {"a number too large",
       [](const fs::path& file) { std::ofstream(file) << "1\r\n2\r\n40000\r\n" << Lines("0\r\n", 97); },
       "Overflow"},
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
    const std::set<std::string> listing = Listing();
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
  EXPECT_EQ(Listing(), std::set<std::string>{"4.OBJ"});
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
  EXPECT_EQ(Listing(), std::set<std::string>{"6.OBJ"});
  EXPECT_EQ(ReadFile("6.OBJ/inside"), "kept");
  EXPECT_EQ(Boxes(), boxes);
}

// What stands under a name, to compare before and after: its type, and for a link where
// it leads, for a device its number, for a file its bytes.
std::string Describe(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  if (S_ISLNK(status.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(status.st_mode)) return "FIFO";
  if (S_ISSOCK(status.st_mode)) return "socket";
  if (S_ISCHR(status.st_mode)) return "device " + std::to_string(status.st_rdev);
  if (S_ISREG(status.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    return "file " + std::string(std::istreambuf_iterator<char>(in), {});
  }
  return "other";
}

// A socket bound to `path`; its descriptor is closed at once, the name stays.
void MakeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::copy_n(path.c_str(), path.string().size(), address.sun_path);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Save goes through the one way of replacing a file, as veldan-asm -o and veldan-run
// --dump do: only a regular file is ever replaced, and a link is followed to it.
TEST_F(ProgramFilesTest, ASaveReplacesOnlyARegularFileAndFollowsALinkToIt) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
  };
  std::vector<Case> refused = {
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
      {"a socket", MakeSocket},
      {"a link that leads nowhere",
       [](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone.OBJ", file); }},
      {"a link to a FIFO",
       [](const fs::path& file) {
         ASSERT_EQ(::mkfifo((file.parent_path() / "fifo").c_str(), 0644), 0);
         fs::create_symlink("fifo", file);
       }},
      {"a link to a directory",
       [](const fs::path& file) {
         fs::create_directory(file.parent_path() / "sub");
         fs::create_symlink("sub", file);
       }},
  };
  // Only root may make a device node; the tests run as root in CI.
  if (::geteuid() == 0) {
    refused.push_back({"a character device (as /dev/full)", [](const fs::path& file) {
                         ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
                       }});
  } else {
    std::printf("not root: no device node to save over\n");
  }
  StoreSample();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    c.make(dir / "6.OBJ");
    const std::set<std::string> listing = Listing();
    const std::string before = Describe(dir / "6.OBJ");
    Save("6\r");
    h.sim.PendingKey.clear();
    EXPECT_EQ(h.sim.FileMessage, "Path/File access error");
    EXPECT_EQ(MessageCells(), MessageIn39("Path/File access error"));
    EXPECT_EQ(Describe(dir / "6.OBJ"), before);
    EXPECT_EQ(Listing(), listing);
    for (const std::string& name : listing) fs::remove_all(dir / name);
  }

  // A link into another folder: the file there is replaced beside itself, the link stays.
  const fs::path elsewhere = dir / "course";
  fs::create_directory(elsewhere);
  WriteFile("course/task.OBJ", "an earlier program");
  fs::create_symlink("course/task.OBJ", dir / "6.OBJ");
  Save("6\r");
  EXPECT_EQ(h.sim.FileMessage, "");
  EXPECT_EQ(Describe(dir / "6.OBJ"), "link to course/task.OBJ");
  EXPECT_EQ(ReadFile("course/task.OBJ"), ProgramText(h.sim.machine.Memory));
  EXPECT_EQ(Listing(), (std::set<std::string>{"6.OBJ", "course"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

// A new directory on another file system than `than`'s, in a tmpfs where the machine has
// one; "" when there is none to write in.
std::string DirectoryOnAnotherFileSystem(const fs::path& than) {
  struct stat here;
  if (::stat(than.c_str(), &here) != 0) return "";
  const std::string runtime = "/run/user/" + std::to_string(::getuid());
  for (const std::string& base : {std::string("/dev/shm"), runtime, std::string("/run")}) {
    struct stat there;
    if (::stat(base.c_str(), &there) != 0 || there.st_dev == here.st_dev) continue;
    std::string pattern = base + "/veldan-files-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  return "";
}

TEST_F(ProgramFilesTest, ASaveThroughALinkToAnotherFileSystemReplacesTheFileThere) {
  // The new file is made beside the one it replaces, or it could not be renamed over it.
  const std::string elsewhere = DirectoryOnAnotherFileSystem(dir);
  if (elsewhere.empty()) GTEST_SKIP() << "no second file system to write in";
  const fs::path task = fs::path(elsewhere) / "task.OBJ";
  std::ofstream(task, std::ios::binary) << "an earlier program";
  fs::create_symlink(task, dir / "6.OBJ");
  StoreSample();
  Save("6\r");
  EXPECT_EQ(h.sim.FileMessage, "");
  EXPECT_EQ(Describe(dir / "6.OBJ"), "link to " + task.string());
  EXPECT_EQ(Describe(task), "file " + ProgramText(h.sim.machine.Memory));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_EQ(Listing(), std::set<std::string>{"6.OBJ"});
  fs::remove_all(elsewhere);
}

// A user without the privilege to keep the set-user-ID and set-group-ID bits loses them
// at the write; Save sets them again. Root keeps them anyway, so the save is made in a
// child process as the user "nobody".
TEST_F(ProgramFilesTest, ASaveByAnUnprivilegedUserKeepsTheSetIdBitsDeathTest) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this fixture's directory
  const mode_t modes[] = {04750, 02750, 06750};
  StoreSample();
  EXPECT_EXIT(
      {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 &&
            (::chown(dir.c_str(), kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 ||
             ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
          std::_Exit(2);
        }
        for (std::size_t k = 0; k < std::size(modes); ++k) {
          const std::string name = std::to_string(k + 1) + ".OBJ";
          WriteFile(name, "old");
          if (::chmod((dir / name).c_str(), modes[k]) != 0) std::_Exit(3);
          Save(std::to_string(k + 1) + "\r");
          h.sim.PendingKey.clear();
          if (!h.sim.FileMessage.empty()) std::_Exit(1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  for (std::size_t k = 0; k < std::size(modes); ++k) {
    const std::string name = std::to_string(k + 1) + ".OBJ";
    struct stat status {};
    ASSERT_EQ(::stat((dir / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, modes[k]) << std::oct << modes[k];
    EXPECT_EQ(ReadFile(name), ProgramText(h.sim.machine.Memory));
  }
}

// Caps the size of every file this process writes at `bytes`; writes past it fail with
// EFBIG instead of raising SIGXFSZ.
void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The medium fills up in the middle of the write: the file size limit makes the kernel
// refuse the bytes past the 100th. The limit is set in a child process of its own.
TEST_F(ProgramFilesTest, ASaveThatRunsOutOfRoomKeepsTheEarlierFileDeathTest) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this fixture's directory
  const std::string earlier = " 901\r\n" + Lines("   0\r\n", 99);
  WriteFile("8.OBJ", earlier);
  StoreSample();
  EXPECT_EXIT(
      {
        LimitFileSize(100);
        Save("8\r");
        bool reported = h.sim.FileMessage == "Disk full" &&
                        MessageCells() == MessageIn39("Disk full") && h.screen().beeps() == 1;
        std::_Exit(reported ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Listing(), std::set<std::string>{"8.OBJ"});
  EXPECT_EQ(ReadFile("8.OBJ"), earlier);
}

// Permissions bind every user but root, so under root these tests act as the user
// "nobody" (effective IDs only, given back afterwards) in a directory that user owns.
class ReadOnlyTest : public ProgramFilesTest {
 protected:
  static constexpr uid_t kNobody = 65534;

  void SetUp() override {
    ProgramFilesTest::SetUp();
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::setegid(kNobody), 0);
    ASSERT_EQ(::seteuid(kNobody), 0);
    acting_as_nobody_ = true;
  }
  void TearDown() override {
    if (acting_as_nobody_) {
      EXPECT_EQ(::seteuid(0), 0);
      EXPECT_EQ(::setegid(0), 0);
    }
    ProgramFilesTest::TearDown();
  }

 private:
  bool acting_as_nobody_ = false;
};

TEST_F(ReadOnlyTest, SaveInAReadOnlyDirectoryKeepsTheEarlierFile) {
  const std::string earlier = Lines("   1\r\n", 100);
  WriteFile("2.OBJ", earlier);
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  StoreSample();
  for (const char* keys : {"2\r", "3\r"}) {
    Save(keys);
    h.sim.PendingKey.clear();
    EXPECT_EQ(h.sim.FileMessage, "Path/File access error") << keys;
  }
  EXPECT_EQ(h.screen().beeps(), 2);
  EXPECT_EQ(Listing(), std::set<std::string>{"2.OBJ"});
  EXPECT_EQ(ReadFile("2.OBJ"), earlier);
}

TEST_F(ReadOnlyTest, SaveDoesNotReplaceAReadOnlyFile) {
  WriteFile("2.OBJ", "old");
  fs::permissions(dir / "2.OBJ", fs::perms::owner_write, fs::perm_options::remove);
  Save("2\r");
  EXPECT_EQ(h.sim.FileMessage, "Path/File access error");
  EXPECT_EQ(Listing(), std::set<std::string>{"2.OBJ"});
  EXPECT_EQ(ReadFile("2.OBJ"), "old");
}

TEST_F(ReadOnlyTest, LoadInAReadOnlyDirectoryReadsOrBeeps) {
  WriteFile("2.OBJ", Lines("  11\r\n", 100));
  WriteFile("3.OBJ", Lines("  22\r\n", 100));
  fs::permissions(dir / "3.OBJ", fs::perms::owner_read, fs::perm_options::remove);
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  Load("5\r");  // missing, and nothing could be created here
  h.sim.PendingKey.clear();
  EXPECT_EQ(h.screen().beeps(), 1);
  EXPECT_EQ(h.sim.FileMessage, "");
  Load("3\r");  // unreadable
  h.sim.PendingKey.clear();
  EXPECT_EQ(h.screen().beeps(), 2);
  EXPECT_EQ(h.sim.FileMessage, "Path/File access error");
  EXPECT_EQ(h.sim.machine.Memory[0], 0);
  Load("2\r");
  EXPECT_EQ(h.sim.machine.Memory[99], 11);
  EXPECT_EQ(h.Number(99), "  11");
  EXPECT_EQ(Listing(), (std::set<std::string>{"2.OBJ", "3.OBJ"}));
}

}  // namespace
}  // namespace veldan::testing
