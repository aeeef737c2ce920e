// Which names are one and the same file, where inode numbers alone would mislead.
#include "files/program_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace veldan::testing {
namespace {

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

}  // namespace
}  // namespace veldan::testing
