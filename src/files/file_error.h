// Why reading or writing a file failed: the kinds of file failure and the message the
// user sees for each, the same in every host, and the one place where the operating
// system's errors become those kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldan {

enum class FileError {
  kNone,
  kDiskFull,          // the medium filled up while writing
  kPastEnd,           // the file ended before the 100th number began
  kOverflow,          // a number in the file outside -32768..32767
  kPermissionDenied,  // the medium is write-protected, or the file is busy
  kPathFileAccess,    // the file or directory may not be read, written, created or removed
  kTooManyFiles,      // no room for a new directory entry or open file
  kDiskNotReady,      // no medium in the drive
  kDiskMedia,         // a medium of a type the system does not recognise
  kDeviceIO,          // any other failure of the device or the system
  kNotFound,          // no file of the name to read (the simulator's Load only beeps)
  kNoProgram,         // a program file of 0 or 1 byte (the simulator's Load only beeps)
  kTooLarge,          // a file over kMaxFileBytes, refused unread
};

// The largest file that is read in: far more than any program file, source or case file
// needs. A larger one is refused rather than read into memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// The text shown to the user for `error`: "Disk full", "Input past end of file", "File
// not found", ...; "" for kNone. docs/program-files.md lists them all.
std::string_view FileErrorMessage(FileError error);

// The message for a file of `size` bytes, over kMaxFileBytes, that was refused:
// "File too large: 20971520 bytes, over the limit of 16 MiB". Where the size is not at
// hand, FileErrorMessage(FileError::kTooLarge) says "File too large".
std::string TooLargeMessage(std::uint64_t size);

// The message for `error` in reading a file of `size` bytes: FileErrorMessage, or for
// kTooLarge, TooLargeMessage(size).
std::string ReadErrorMessage(FileError error, std::uint64_t size);

// The kind of failure that the errno value `err` reports. Never kNone, kNotFound or
// kNoProgram: a value with no closer meaning (0 included) gives kDeviceIO, and ENOENT
// (a missing directory on the way to a file being written) kPathFileAccess.
FileError FileErrorFromErrno(int err);

}  // namespace veldan
