// Program files on the disk, named by a path: the one way every host (the simulator's
// Load and Save, veldan-run, veldan-asm, the page) reads and writes them, with one set of
// failures and messages (FileError). The only part of VELDAN that calls the file system.
//
//   ReadFile, ReplaceFile           any file, whole: bytes in, bytes out
//   ReadProgramFile, WriteProgramFile   the 100 words of a program file (program_format.h)
//   SameFile, IsFolder, EntryKindOf, ListFolder   what names stand for, and what a folder
//                                                 holds
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/program_format.h"

namespace veldan {

// The largest file ReadFile takes in (kMaxFileBytes), by the name the page knows it.
inline constexpr std::size_t kMaxProgramFileBytes = kMaxFileBytes;

// Whether ReadFile reads a file of `size` bytes whole: kNone, or kTooLarge for one over
// kMaxFileBytes, which it refuses (TooLargeMessage says so). ReadFile's own rule, for a
// host that has a file's bytes from elsewhere too (the page, from the browser).
inline FileError CheckFileSize(std::uint64_t size) {
  return size > kMaxFileBytes ? FileError::kTooLarge : FileError::kNone;
}

// Reads the file at `path` whole into `bytes`. Never creates, changes or removes
// anything, and never waits on a FIFO.
// On success returns kNone. On failure `bytes` is untouched, and returns kNotFound when
// there is no file of that name, kPathFileAccess for a name that is not a regular file (a
// directory, a device), kTooLarge for one over kMaxFileBytes (refused before a byte is
// read, unless it grows while it is read), and other failures as FileErrorFromErrno.
// When `size` is given it is set to the file's size in bytes on success and for
// kTooLarge, for TooLargeMessage.
FileError ReadFile(const std::filesystem::path& path, std::string& bytes,
                   std::uint64_t* size = nullptr);

// Replaces the file at `path` by one holding exactly `bytes`, or creates it. The bytes go
// to a new temporary file in the same directory (created exclusively, never through a
// link), which is synced and then renamed over the name: at every moment the name is
// either the earlier file, whole, or the new one. An earlier file keeps its permission
// bits; one that we may not write is not replaced.
// A symbolic link under the name is followed, as editors do: the file it leads to is
// replaced in its own directory, and the link stays as it was. Only a regular file is
// ever replaced: a directory, a FIFO, a device or a socket under the name (or at the end
// of the link), and a link that leads nowhere, are refused with kPathFileAccess.
// On success returns kNone. On failure (kPathFileAccess as above, and for a path that
// names no file, such as "dir/"; otherwise FileErrorFromErrno) the temporary file is gone
// and whatever stood under the name is as it was.
FileError ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Why a program file could not be read, as the tools tell it: the message
// (ReadErrorMessage) and, for a file that ends early, a hint at a plain cause
// (PastEndHint), or "".
struct ProgramFileFailure {
  std::string message;
  std::string_view hint;
};

// Reads the program file at `path` (ReadFile, then ReadProgramBytes) into `words`.
// On success returns kNone. On failure `words` is untouched, `failure` (when given) says
// why, and returns what ReadFile returns, kNoProgram for a file of 0 or 1 byte, or what
// ReadProgram returns (kPastEnd, kOverflow).
FileError ReadProgramFile(const std::filesystem::path& path, ProgramWords& words,
                          ProgramFileFailure* failure = nullptr);

// Writes the program file of `words` (ProgramText) at `path`, as ReplaceFile does.
FileError WriteProgramFile(const std::filesystem::path& path, const ProgramWords& words);

// Whether `a` and `b` name one and the same existing file (the same device and inode,
// links followed): "add.vas", "./add.vas" and "../d/add.vas" may all be one file. False
// when either names nothing.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether `path` names a directory (a link to one included).
bool IsFolder(const std::filesystem::path& path);

// What a name stands for, a link not followed.
enum class EntryKind {
  kNone,    // nothing (or nothing that can be looked at)
  kFile,    // a regular file
  kFolder,  // a directory
  kLink,    // a symbolic link, whatever it leads to
  kOther,   // a FIFO, a device, a socket
};

// What `path` itself is: a link is kLink (but "dir/" with its slash is what the link
// leads to, as the system reads such a name).
EntryKind EntryKindOf(const std::filesystem::path& path);

// What a link at `path` leads to, followed to its end: kNone when it leads nowhere.
EntryKind LinkTargetKind(const std::filesystem::path& path);

// An entry of a folder: its name and what it is (EntryKindOf).
struct FolderEntry {
  std::string name;
  EntryKind kind;
};

// Sets `entries` to every entry directly in the directory `folder` ("." and ".." left
// out), sorted by name byte by byte. Returns kNone, or, when the folder cannot be read,
// FileErrorFromErrno with `entries` untouched.
FileError ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

}  // namespace veldan
