// Program files on the disk, named by a path: the one way every host (the simulator's
// Load and Save, veldan-run, veldan-asm, the page) reads and writes them, with one set of
// failures and messages (FileError). The only part of VELDAN that calls the file system.
//
//   ReadFile, ReplaceFile           any file, whole: bytes in, bytes out
//   ReadProgramFile, WriteProgramFile   the 100 words of a program file (program_format.h)
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/program_format.h"

namespace veldan {

// The largest file ReadFile takes in. Far more than any program file needs; a larger
// file is refused rather than read into memory.
inline constexpr std::size_t kMaxProgramFileBytes = std::size_t{16} << 20;

// Reads the file at `path` whole into `bytes`. Never creates, changes or removes
// anything, and never waits on a FIFO.
// On success returns kNone. On failure `bytes` is untouched, and returns kNotFound when
// there is no file of that name, kPathFileAccess for a name that is not a regular file (a
// directory, a device), kDeviceIO for one over kMaxProgramFileBytes, and other failures
// as FileErrorFromErrno.
FileError ReadFile(const std::filesystem::path& path, std::string& bytes);

// Replaces the file at `path` by one holding exactly `bytes`, or creates it. The bytes go
// to a new temporary file in the same directory (created exclusively, never through a
// link), which is synced and then renamed over the name: at every moment the name is
// either the earlier file, whole, or the new one. An earlier file keeps its permission
// bits; one that we may not write is not replaced. A symbolic link under the name is
// replaced by the file, not followed.
// On success returns kNone. On failure (FileErrorFromErrno; kPathFileAccess for a path
// that names no file, such as "dir/") the temporary file is gone and an earlier file of
// that name is as it was.
FileError ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Reads the program file at `path` (ReadFile, then ReadProgram) into `words`.
// On success returns kNone. On failure `words` is untouched, and returns what ReadFile
// returns, kNoProgram for a file of 0 or 1 byte, or what ReadProgram returns (kPastEnd,
// kOverflow).
FileError ReadProgramFile(const std::filesystem::path& path, ProgramWords& words);

// Writes the program file of `words` (ProgramText) at `path`, as ReplaceFile does.
FileError WriteProgramFile(const std::filesystem::path& path, const ProgramWords& words);

}  // namespace veldan
