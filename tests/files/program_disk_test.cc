// Files on the disk, by path, on real scratch directories: what ReplaceFile replaces and
// what it refuses, that an earlier file stays whole when a write fails, the failures of
// reading, what a folder holds, and which names are one and the same file. Failures are
// made real (FIFOs, sockets, links, another file system, a file size limit, read-only
// folders); the simulator's Save and Load over these are tested in tests/command.
#include "files/program_disk.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The message a failure shows, so that a wrong result reads as words.
std::string Said(FileError error) { return std::string(FileErrorMessage(error)); }

// What stands under a name, to compare before and after: its type, and for a link where
// it leads, for a device its number, for a file its bytes.
std::string Describe(const fs::path& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  if (S_ISLNK(status.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(status.st_mode)) return "FIFO";
  if (S_ISSOCK(status.st_mode)) return "socket";
  if (S_ISCHR(status.st_mode)) return "device " + std::to_string(status.st_rdev);
  if (S_ISDIR(status.st_mode)) return "directory";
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

// Caps the size of every file this process writes at `bytes`; writes past it fail with
// EFBIG instead of raising SIGXFSZ.
void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A fresh scratch directory for each test.
class DiskTest : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) { scratch.Write(name, bytes); }
  std::string ReadBack(const std::string& name) { return scratch.Read(name); }
  std::vector<std::string> Listing() { return scratch.Names(); }
  mode_t Mode(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::stat((dir / name).c_str(), &status), 0) << name;
    return status.st_mode & 07777;
  }

  ScratchDirectory scratch;
  const fs::path dir{scratch.path()};
};

// ---- ReplaceFile -------------------------------------------------------------------------

using ReplaceFileTest = DiskTest;

TEST_F(ReplaceFileTest, WritesExactlyTheBytesAndLeavesNothingBeside) {
  // A new file, then a longer earlier one replaced by fewer bytes, then by none.
  for (const std::string& bytes : {std::string("new"), std::string("short"), std::string()}) {
    EXPECT_EQ(Said(ReplaceFile(dir / "5.OBJ", bytes)), "") << bytes;
    EXPECT_EQ(ReadBack("5.OBJ"), bytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"5.OBJ"});
    WriteFile("5.OBJ", std::string(1000, 'x'));
  }
  // A name relative to the current directory, which has no folder part.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(Said(ReplaceFile("6.OBJ", "here")), "");
  fs::current_path(here);
  EXPECT_EQ(ReadBack("6.OBJ"), "here");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"5.OBJ", "6.OBJ"}));
}

TEST_F(ReplaceFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  // The set-user-ID and set-group-ID bits are kept along with the rest, also where
  // writing the new bytes clears them. A new file gets the umask's.
  for (mode_t mode : {0640, 02640, 02750, 04700}) {
    WriteFile("3.OBJ", "old");
    ASSERT_EQ(::chmod((dir / "3.OBJ").c_str(), mode), 0);
    EXPECT_EQ(Said(ReplaceFile(dir / "3.OBJ", "new")), "") << std::oct << mode;
    EXPECT_EQ(ReadBack("3.OBJ"), "new") << std::oct << mode;
    EXPECT_EQ(Mode("3.OBJ"), mode) << std::oct << mode;
  }
  const mode_t umask = ::umask(022);
  EXPECT_EQ(Said(ReplaceFile(dir / "4.OBJ", "new")), "");
  ::umask(umask);
  EXPECT_EQ(Mode("4.OBJ"), 0644u);
}

TEST_F(ReplaceFileTest, GoesPastStaleTemporaryFilesOfTheNamesItWouldTry) {
  // What a write of this process that never finished would have left beside 9.OBJ.
  const std::string stem = ".9.OBJ." + std::to_string(::getpid()) + ".";
  const std::vector<std::string> stale = {stem + "0.tmp", stem + "1.tmp"};
  for (const std::string& name : stale) WriteFile(name, "stale");
  EXPECT_EQ(Said(ReplaceFile(dir / "9.OBJ", "program")), "");
  EXPECT_EQ(ReadBack("9.OBJ"), "program");
  EXPECT_EQ(Listing(), (std::vector<std::string>{stale[0], stale[1], "9.OBJ"}));
  for (const std::string& name : stale) EXPECT_EQ(ReadBack(name), "stale") << name;
}

// Only a regular file is ever replaced, and a link is followed to it.
TEST_F(ReplaceFileTest, ReplacesOnlyARegularFileAndFollowsALinkToIt) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
  };
  std::vector<Case> refused = {
      {"a directory, with a file in it",
       [](const fs::path& file) {
         fs::create_directory(file);
         std::ofstream(file / "inside") << "kept";
       }},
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
    std::printf("not root: no device node to write over\n");
  }
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    c.make(dir / "6.OBJ");
    const std::vector<std::string> listing = Listing();
    const std::string before = Describe(dir / "6.OBJ");
    EXPECT_EQ(Said(ReplaceFile(dir / "6.OBJ", "program")), "Path/File access error");
    EXPECT_EQ(Describe(dir / "6.OBJ"), before);
    EXPECT_EQ(Listing(), listing);
    if (before == "directory") {
      EXPECT_EQ(ReadBack("6.OBJ/inside"), "kept");
    }
    for (const std::string& name : listing) fs::remove_all(dir / name);
  }

  // Names that end in no file at all.
  for (const fs::path& name : {dir / "", dir / ".", dir / "..", dir / "sub" / ""}) {
    fs::create_directory(dir / "sub");
    EXPECT_EQ(Said(ReplaceFile(name, "program")), "Path/File access error") << name;
    EXPECT_EQ(Listing(), std::vector<std::string>{"sub"}) << name;
    EXPECT_TRUE(fs::is_empty(dir / "sub")) << name;
  }
  fs::remove(dir / "sub");

  // A link into another folder: the file there is replaced beside itself, the link stays.
  const fs::path elsewhere = dir / "course";
  fs::create_directory(elsewhere);
  WriteFile("course/task.OBJ", "an earlier program");
  fs::create_symlink("course/task.OBJ", dir / "6.OBJ");
  EXPECT_EQ(Said(ReplaceFile(dir / "6.OBJ", "program")), "");
  EXPECT_EQ(Describe(dir / "6.OBJ"), "link to course/task.OBJ");
  EXPECT_EQ(ReadBack("course/task.OBJ"), "program");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"6.OBJ", "course"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

TEST_F(ReplaceFileTest, ThroughALinkToAnotherFileSystemReplacesTheFileThere) {
  // The new file is made beside the one it replaces, or it could not be renamed over it.
  const std::string elsewhere = DirectoryOnAnotherFileSystem(dir);
  if (elsewhere.empty()) GTEST_SKIP() << "no second file system to write in";
  const fs::path task = fs::path(elsewhere) / "task.OBJ";
  std::ofstream(task, std::ios::binary) << "an earlier program";
  fs::create_symlink(task, dir / "6.OBJ");
  EXPECT_EQ(Said(ReplaceFile(dir / "6.OBJ", "program")), "");
  EXPECT_EQ(Describe(dir / "6.OBJ"), "link to " + task.string());
  EXPECT_EQ(Describe(task), "file program");
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_EQ(Listing(), std::vector<std::string>{"6.OBJ"});
  fs::remove_all(elsewhere);
}

// A user without the privilege to keep the set-user-ID and set-group-ID bits loses them
// at the write; ReplaceFile sets them again. Root keeps them anyway, so the files are
// replaced in a child process as the user "nobody".
TEST_F(ReplaceFileTest, ByAnUnprivilegedUserKeepsTheSetIdBitsDeathTest) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this fixture's directory
  const mode_t modes[] = {04750, 02750, 06750};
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
          if (ReplaceFile(dir / name, "new") != FileError::kNone) std::_Exit(1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  for (std::size_t k = 0; k < std::size(modes); ++k) {
    const std::string name = std::to_string(k + 1) + ".OBJ";
    EXPECT_EQ(Mode(name), modes[k]) << std::oct << modes[k];
    EXPECT_EQ(ReadBack(name), "new");
  }
}

// The medium fills up in the middle of the write: the file size limit makes the kernel
// refuse the bytes past the 100th. The limit is set in a child process of its own.
TEST_F(ReplaceFileTest, AWriteThatRunsOutOfRoomKeepsTheEarlierFileDeathTest) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this fixture's directory
  const std::string earlier = " 901\r\n" + Lines("   0\r\n", 99);
  WriteFile("8.OBJ", earlier);
  EXPECT_EXIT(
      {
        LimitFileSize(100);
        std::_Exit(ReplaceFile(dir / "8.OBJ", Lines("  12\r\n", 100)) == FileError::kDiskFull ? 0
                                                                                              : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"8.OBJ"});
  EXPECT_EQ(ReadBack("8.OBJ"), earlier);
}

// ---- Reading -----------------------------------------------------------------------------

using ReadFileTest = DiskTest;

TEST_F(ReadFileTest, ReadsAProgramFileThatWriteProgramFileWrote) {
  ProgramWords words{};
  for (int k = 0; k < kBoxCount; ++k)
    words[static_cast<std::size_t>(k)] = static_cast<Word>(3 * k - 100);
  words[5] = 10000;
  words[6] = -32768;
  ASSERT_EQ(Said(WriteProgramFile(dir / "7.OBJ", words)), "");
  EXPECT_EQ(ReadBack("7.OBJ").substr(0, 12), "-100\r\n -97\r\n");
  ProgramWords read{};
  EXPECT_EQ(Said(ReadProgramFile(dir / "7.OBJ", read)), "");
  EXPECT_EQ(read, words);
  std::string bytes;
  std::uint64_t size = 0;
  EXPECT_EQ(Said(ReadFile(dir / "7.OBJ", bytes, &size)), "");
  EXPECT_EQ(bytes, ReadBack("7.OBJ"));
  EXPECT_EQ(size, bytes.size());
}

TEST_F(ReadFileTest, AFailedReadChangesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
    const char* message;
    const char* hint = "";
  };
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, "File not found"},
      {"an empty file", [](const fs::path& file) { std::ofstream(file) << ""; },
       "No program in the file"},
      {"a file of one byte", [](const fs::path& file) { std::ofstream(file) << "5"; },
       "No program in the file"},
      {"a directory in the file's place", [](const fs::path& file) { fs::create_directory(file); },
       "Path/File access error"},
      // Opening a FIFO that no one writes to may not hang, and reading it gives no bytes.
      {"a FIFO in the file's place",
       [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       "Path/File access error"},
      {"a file that ends early", [](const fs::path& file) { std::ofstream(file) << "5\r"; },
       "Input past end of file"},
      {"a file with LF line ends",
       [](const fs::path& file) { std::ofstream(file) << Lines("12\n", 100); },
       "Input past end of file",
       "the file has LF line ends; program files end each line with CR LF"},
      {"a number too large",
       [](const fs::path& file) {
         std::ofstream(file) << "1\r\n2\r\n40000\r\n" << Lines("0\r\n", 97);
       },
       "Overflow"},
      {"a file too large to be a program",
       [](const fs::path& file) {
         std::ofstream(file) << "1\r\n";
         fs::resize_file(file, kMaxProgramFileBytes + 1);
       },
       "File too large: 16777217 bytes, over the limit of 16 MiB"},
  };
  ProgramWords words{};
  words[0] = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir / "4.OBJ");
    const std::string before = Describe(dir / "4.OBJ");
    const std::vector<std::string> listing = Listing();
    ProgramWords read = words;
    ProgramFileFailure failure;
    EXPECT_NE(ReadProgramFile(dir / "4.OBJ", read, &failure), FileError::kNone);
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.hint, c.hint);
    EXPECT_EQ(read, words);
    EXPECT_EQ(Describe(dir / "4.OBJ"), before);
    EXPECT_EQ(Listing(), listing);
    fs::remove_all(dir / "4.OBJ");
  }
}

// ---- Folders: what names stand for ------------------------------------------------------

using FolderTest = DiskTest;

TEST_F(FolderTest, ListFolderGivesEveryEntryInByteOrderWithItsKind) {
  WriteFile("b.OBJ", "");
  WriteFile("B.vas", "");
  WriteFile(".hidden", "");
  fs::create_directory(dir / "a folder");
  fs::create_symlink("b.OBJ", dir / "link");
  fs::create_symlink("a folder", dir / "folder link");
  fs::create_symlink("gone", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);

  std::vector<FolderEntry> entries;
  ASSERT_EQ(Said(ListFolder(dir, entries)), "");
  std::vector<std::string> seen;
  for (const FolderEntry& entry : entries) {
    const char* kinds[] = {"none", "file", "folder", "link", "other"};
    seen.push_back(entry.name + ": " + kinds[static_cast<int>(entry.kind)]);
    EXPECT_EQ(entry.kind, EntryKindOf(dir / entry.name)) << entry.name;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{".hidden: file", "B.vas: file", "a folder: folder",
                                            "b.OBJ: file", "dangling: link", "fifo: other",
                                            "folder link: link", "link: link"}));
  EXPECT_EQ(LinkTargetKind(dir / "link"), EntryKind::kFile);
  EXPECT_EQ(LinkTargetKind(dir / "folder link"), EntryKind::kFolder);
  EXPECT_EQ(LinkTargetKind(dir / "dangling"), EntryKind::kNone);
  EXPECT_EQ(EntryKindOf(dir / "folder link/"), EntryKind::kFolder);  // the slash follows it
  EXPECT_TRUE(IsFolder(dir / "folder link"));
  EXPECT_FALSE(IsFolder(dir / "link"));
  EXPECT_EQ(EntryKindOf(dir / "missing"), EntryKind::kNone);

  // A folder that cannot be read leaves the entries as they were.
  EXPECT_EQ(Said(ListFolder(dir / "missing", entries)), "Path/File access error");
  EXPECT_EQ(Said(ListFolder(dir / "b.OBJ", entries)), "Path/File access error");
  EXPECT_EQ(entries.size(), seen.size());
}

// Inode numbers are counted per file system, and the roots of the kernel's own (proc,
// sysfs, devpts, and on most machines devtmpfs and tmpfs) are each inode 1, on a device of
// its own.
TEST(SameFile, TellsApartFilesOfOneInodeNumberOnTwoDevices) {
  const char* roots[] = {"/proc", "/sys", "/dev", "/dev/shm", "/dev/pts", "/run", "/"};
  for (const char* a : roots) {
    for (const char* b : roots) {
      struct stat first, second;
      if (::stat(a, &first) != 0 || ::stat(b, &second) != 0 || first.st_ino != second.st_ino ||
          first.st_dev == second.st_dev) {
        continue;
      }
      EXPECT_FALSE(SameFile(a, b)) << a << " and " << b;
      EXPECT_TRUE(SameFile(a, std::string(a) + "/.")) << a;
      return;
    }
  }
  GTEST_SKIP() << "no two of these folders share an inode number on two devices";
}

TEST_F(FolderTest, SameFileFollowsLinksAndHardLinksAndNeedsBothToExist) {
  WriteFile("add.vas", "x");
  fs::create_symlink("add.vas", dir / "soft");
  fs::create_hard_link(dir / "add.vas", dir / "hard");
  WriteFile("other.vas", "x");
  fs::create_directory(dir / "sub");
  EXPECT_TRUE(SameFile(dir / "add.vas", dir / "sub/../add.vas"));
  EXPECT_TRUE(SameFile(dir / "add.vas", dir / "soft"));
  EXPECT_TRUE(SameFile(dir / "add.vas", dir / "hard"));
  EXPECT_FALSE(SameFile(dir / "add.vas", dir / "other.vas"));
  EXPECT_FALSE(SameFile(dir / "missing", dir / "missing"));
}

// ---- Permissions --------------------------------------------------------------------------

// Permissions bind every user but root, so under root these tests act as the user
// "nobody" (effective IDs only, given back afterwards) in a directory that user owns.
class ReadOnlyTest : public DiskTest {
 protected:
  static constexpr uid_t kNobody = 65534;

  void SetUp() override {
    DiskTest::SetUp();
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
    DiskTest::TearDown();
  }

 private:
  bool acting_as_nobody_ = false;
};

TEST_F(ReadOnlyTest, ReplaceFileInAReadOnlyDirectoryKeepsTheEarlierFile) {
  const std::string earlier = Lines("   1\r\n", 100);
  WriteFile("2.OBJ", earlier);
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  for (const char* name : {"2.OBJ", "3.OBJ"}) {
    EXPECT_EQ(Said(ReplaceFile(dir / name, "new")), "Path/File access error") << name;
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"2.OBJ"});
  EXPECT_EQ(ReadBack("2.OBJ"), earlier);
}

TEST_F(ReadOnlyTest, ReplaceFileDoesNotReplaceAReadOnlyFile) {
  WriteFile("2.OBJ", "old");
  fs::permissions(dir / "2.OBJ", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(Said(ReplaceFile(dir / "2.OBJ", "new")), "Path/File access error");
  EXPECT_EQ(Listing(), std::vector<std::string>{"2.OBJ"});
  EXPECT_EQ(ReadBack("2.OBJ"), "old");
}

TEST_F(ReadOnlyTest, ReadingInAReadOnlyDirectoryReadsOrSaysWhyNot) {
  WriteFile("2.OBJ", Lines("  11\r\n", 100));
  WriteFile("3.OBJ", Lines("  22\r\n", 100));
  fs::permissions(dir / "3.OBJ", fs::perms::owner_read, fs::perm_options::remove);
  fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
  ProgramWords words{};
  // Missing, though nothing could be created here: not found, not an access error.
  EXPECT_EQ(Said(ReadProgramFile(dir / "5.OBJ", words)), "File not found");
  EXPECT_EQ(Said(ReadProgramFile(dir / "3.OBJ", words)), "Path/File access error");
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(Said(ReadProgramFile(dir / "2.OBJ", words)), "");
  EXPECT_EQ(words[99], 11);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"2.OBJ", "3.OBJ"}));
}

}  // namespace
}  // namespace veldan::testing
