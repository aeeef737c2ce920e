#include "files/program_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/text.h"

namespace veldan {

namespace {

namespace fs = std::filesystem;

int OpenRetrying(const fs::path& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A new file, created exclusively under a name no one else uses, that is removed again
// unless it is kept.
class TemporaryFile {
 public:
  // Tries a few names beside `target`, in `directory` ("" for the current one); fd() < 0
  // (errno set) when none could be created.
  TemporaryFile(const fs::path& directory, const fs::path& target) {
    const std::string stem = Join('.', target.string(), '.', ::getpid(), '.');
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = directory / Join(stem, attempt, ".tmp");
      fd_ = OpenRetrying(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                         0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    created_ = fd_ >= 0;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !kept_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  // Closes the file, keeping its name; false (errno set) when the system reports a failure.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  fs::path path_;
  int fd_ = -1;
  bool created_ = false;
  bool kept_ = false;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename of a file in `directory` last through a crash, where the file system
// allows it. Some refuse to sync a directory; the file is in place either way.
void SyncDirectory(const fs::path& directory) {
  int fd = OpenRetrying(directory.empty() ? fs::path(".") : directory,
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileError ReadFile(const fs::path& path, std::string& bytes, std::uint64_t* size) {
  // O_NONBLOCK: a FIFO under the name must not hang the open; it is refused below.
  Descriptor file(OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return errno == ENOENT ? FileError::kNotFound : FileErrorFromErrno(errno);

  struct stat status;
  if (::fstat(file.get(), &status) != 0) return FileErrorFromErrno(errno);
  if (!S_ISREG(status.st_mode)) return FileError::kPathFileAccess;
  auto too_large = [size](std::uint64_t bytes_seen) {
    if (size != nullptr) *size = bytes_seen;
    return FileError::kTooLarge;
  };
  if (CheckFileSize(static_cast<std::uint64_t>(status.st_size)) != FileError::kNone) {
    return too_large(static_cast<std::uint64_t>(status.st_size));
  }

  std::string read;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileErrorFromErrno(errno);
    }
    if (n == 0) break;
    if (CheckFileSize(read.size() + static_cast<std::size_t>(n)) != FileError::kNone) {
      return too_large(read.size() + static_cast<std::size_t>(n));  // it grew as it was read
    }
    read.append(chunk, static_cast<std::size_t>(n));
  }
  if (size != nullptr) *size = read.size();
  bytes = std::move(read);
  return FileError::kNone;
}

FileError ReplaceFile(const fs::path& given, std::string_view bytes) {
  if (const fs::path name = given.filename(); name.empty() || name == "." || name == "..") {
    return FileErrorFromErrno(EISDIR);
  }

  // What stands under the name now. A link is followed to the file it leads to, which is
  // then the one replaced, beside itself; a link that leads nowhere is refused.
  fs::path path = given;
  struct stat earlier;
  bool exists = ::lstat(path.c_str(), &earlier) == 0;
  if (!exists && errno != ENOENT) return FileErrorFromErrno(errno);
  if (exists && S_ISLNK(earlier.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(given.c_str(), nullptr),
                                                             &std::free);
    if (target == nullptr) return FileError::kPathFileAccess;
    path = target.get();
    if (::lstat(path.c_str(), &earlier) != 0) return FileErrorFromErrno(errno);
  }
  const fs::path directory = path.parent_path();
  const fs::path name = path.filename();

  // Only a regular file is replaced, and only when we may write it; the new one gets its
  // permission bits.
  bool keep_mode = false;
  mode_t mode = 0;
  if (exists) {
    if (S_ISDIR(earlier.st_mode)) return FileErrorFromErrno(EISDIR);
    if (!S_ISREG(earlier.st_mode)) return FileError::kPathFileAccess;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return FileErrorFromErrno(errno);
    }
    keep_mode = true;
    mode = earlier.st_mode & 07777;
  }

  TemporaryFile temporary(directory, name);
  if (temporary.fd() < 0) return FileErrorFromErrno(errno);
  // The mode is set before the bytes go in, so that no one reads them whom the earlier
  // file kept out, and again after them: a write by a user without the privilege to keep
  // them clears the set-user-ID and set-group-ID bits.
  if ((keep_mode && ::fchmod(temporary.fd(), mode) != 0) || !WriteAll(temporary.fd(), bytes) ||
      (keep_mode && ::fchmod(temporary.fd(), mode) != 0) || ::fsync(temporary.fd()) != 0 ||
      !temporary.Close() || ::rename(temporary.path().c_str(), path.c_str()) != 0) {
    return FileErrorFromErrno(errno);
  }
  temporary.Keep();
  SyncDirectory(directory);
  return FileError::kNone;
}

FileError ReadProgramFile(const fs::path& path, ProgramWords& words, ProgramFileFailure* failure) {
  std::string bytes;
  std::uint64_t size = 0;
  FileError error = ReadFile(path, bytes, &size);
  if (error == FileError::kNone) error = ReadProgramBytes(bytes, words);
  if (error != FileError::kNone && failure != nullptr) {
    failure->message = ReadErrorMessage(error, size);
    failure->hint = error == FileError::kPastEnd ? PastEndHint(bytes) : "";
  }
  return error;
}

FileError WriteProgramFile(const fs::path& path, const ProgramWords& words) {
  return ReplaceFile(path, ProgramText(words));
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat first;
  struct stat second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsFolder(const fs::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

}  // namespace

EntryKind EntryKindOf(const fs::path& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? KindOfMode(status.st_mode) : EntryKind::kNone;
}

EntryKind LinkTargetKind(const fs::path& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? KindOfMode(status.st_mode) : EntryKind::kNone;
}

FileError ListFolder(const fs::path& folder, std::vector<FolderEntry>& entries) {
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (dir == nullptr) return FileErrorFromErrno(errno);
  std::vector<FolderEntry> found;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return FileErrorFromErrno(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kOther;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::kFile; break;
      case DT_DIR: kind = EntryKind::kFolder; break;
      case DT_LNK: kind = EntryKind::kLink; break;
      case DT_UNKNOWN: kind = EntryKindOf(folder / name); break;
      default: break;
    }
    found.push_back({std::string(name), kind});
  }
  std::sort(found.begin(), found.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  entries = std::move(found);
  return FileError::kNone;
}

}  // namespace veldan
