// What the user is told for each error the operating system reports during Save or Load.
#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

#include "files/file_error.h"

namespace veldan::testing {
namespace {

TEST(FileError, EachSystemErrorGivesTheMessageOfItsCause) {
  struct Case {
    int err;
    std::string_view message;
  };
  const Case cases[] = {
      // the medium or the user's share of it is full, or the file may grow no more
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EFBIG, "Disk full"},
      // a write-protected medium, a file busy elsewhere
      {EROFS, "Permission denied"},
      {ETXTBSY, "Permission denied"},
      {EBUSY, "Permission denied"},
      // the file or the directory may not be read, written, created or removed
      {EACCES, "Path/File access error"},
      {EPERM, "Path/File access error"},
      {EISDIR, "Path/File access error"},
      {ENOTDIR, "Path/File access error"},
      {ENOENT, "Path/File access error"},
      {ELOOP, "Path/File access error"},
      {ENAMETOOLONG, "Path/File access error"},
      {EEXIST, "Path/File access error"},
      {ENOTEMPTY, "Path/File access error"},
      {EXDEV, "Path/File access error"},
      // no room for another open file or directory entry
      {EMFILE, "Too many files"},
      {ENFILE, "Too many files"},
      {EMLINK, "Too many files"},
      {ENOMEDIUM, "Disk not ready"},
      {EMEDIUMTYPE, "Disk-media error"},
      // anything else
      {EIO, "Device I/O error"},
      {EINVAL, "Device I/O error"},
      {ENXIO, "Device I/O error"},
      {0, "Device I/O error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileErrorMessage(FileErrorFromErrno(c.err)), c.message) << "errno " << c.err;
  }
}

}  // namespace
}  // namespace veldan::testing
