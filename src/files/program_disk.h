// Program files on the disk: reading one whole and replacing one in a single step. The
// only part of VELDAN that calls the file system; what the bytes mean is not its concern.
// A `directory` below is the path of a directory, "" or "." for the current one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_error.h"

namespace veldan {

// The largest file ReadFileBytes takes in. Far more than any program file needs; a
// larger file is refused rather than read into memory.
inline constexpr std::size_t kMaxProgramFileBytes = std::size_t{16} << 20;

// What reading a file gave.
struct FileRead {
  FileError error = FileError::kNone;
  bool missing = false;  // no file of that name (error is kNone)
  std::string bytes;     // the whole file, when error is kNone and it is not missing
};

// Reads the file `name` in `directory`. Never creates, changes or removes anything.
// A name that is not a regular file (a directory, a device) fails with kPathFileAccess,
// one over kMaxProgramFileBytes with kDeviceIO, and other failures as FileErrorFromErrno.
FileRead ReadFileBytes(const std::string& directory, const std::string& name);

// Replaces the file `name` in `directory` by one holding exactly `bytes`, or creates it.
// The bytes go to a new temporary file in the same directory (created exclusively, never
// through a link), which is synced and then renamed over `name`: at every moment `name`
// is either the earlier file, whole, or the new one. An earlier file keeps its
// permission bits; one that we may not write is not replaced. A symbolic link under the
// name is replaced by the file, not followed.
// On success returns kNone. On failure the temporary file is gone and an earlier file of
// that name is as it was.
FileError ReplaceFile(const std::string& directory, const std::string& name,
                      std::string_view bytes);

}  // namespace veldan
