#include "files/program_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veldan {

namespace {

// "" stands for the current directory, as "." does.
std::string JoinPath(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "/" + name;
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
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
  // Tries a few names beside `target`; fd() < 0 (errno set) when none could be created.
  TemporaryFile(const std::string& directory, const std::string& target) {
    std::string stem = JoinPath(directory, "." + target + "." + std::to_string(::getpid()) + ".");
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = stem + std::to_string(attempt) + ".tmp";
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
  const std::string& path() const { return path_; }
  // Closes the file, keeping its name; false (errno set) when the system reports a failure.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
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
void SyncDirectory(const std::string& directory) {
  int fd = OpenRetrying(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileRead ReadFileBytes(const std::string& directory, const std::string& name) {
  FileRead result;
  // O_NONBLOCK: a FIFO under the name must not hang the open; it is refused below.
  Descriptor file(OpenRetrying(JoinPath(directory, name),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      result.error = FileErrorFromErrno(errno);
    }
    return result;
  }

  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    result.error = FileErrorFromErrno(errno);
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.error = FileError::kPathFileAccess;
    return result;
  }

  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = FileErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(n) > kMaxProgramFileBytes) {
      result.error = FileError::kDeviceIO;
      break;
    }
    result.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  if (result.error != FileError::kNone) result.bytes.clear();
  return result;
}

FileError ReplaceFile(const std::string& directory, const std::string& name,
                      std::string_view bytes) {
  const std::string path = JoinPath(directory, name);

  // What stands under the name now. A directory is never replaced; a regular file only
  // when we may write it, and then the new one gets its permission bits.
  bool keep_mode = false;
  mode_t mode = 0;
  struct stat earlier;
  if (::lstat(path.c_str(), &earlier) == 0) {
    if (S_ISDIR(earlier.st_mode)) return FileErrorFromErrno(EISDIR);
    if (S_ISREG(earlier.st_mode)) {
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return FileErrorFromErrno(errno);
      }
      keep_mode = true;
      mode = earlier.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return FileErrorFromErrno(errno);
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

}  // namespace veldan
