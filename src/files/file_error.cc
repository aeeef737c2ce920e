#include "files/file_error.h"

#include <cerrno>

namespace veldan {

std::string_view FileErrorMessage(FileError error) {
  switch (error) {
    case FileError::kNone: return "";
    case FileError::kDiskFull: return "Disk full";
    case FileError::kPastEnd: return "Input past end of file";
    case FileError::kOverflow: return "Overflow";
    case FileError::kPermissionDenied: return "Permission denied";
    case FileError::kPathFileAccess: return "Path/File access error";
    case FileError::kTooManyFiles: return "Too many files";
    case FileError::kDiskNotReady: return "Disk not ready";
    case FileError::kDiskMedia: return "Disk-media error";
    case FileError::kDeviceIO: return "Device I/O error";
    case FileError::kNotFound: return "File not found";
    case FileError::kNoProgram: return "No program in the file";
    case FileError::kTooLarge: return "File too large";
  }
  return "Device I/O error";
}

std::string TooLargeMessage(std::uint64_t size) {
  return std::string(FileErrorMessage(FileError::kTooLarge)) + ": " + std::to_string(size) +
         " bytes, over the limit of " + std::to_string(kMaxFileBytes >> 20) + " MiB";
}

std::string ReadErrorMessage(FileError error, std::uint64_t size) {
  return error == FileError::kTooLarge ? TooLargeMessage(size)
                                       : std::string(FileErrorMessage(error));
}

FileError FileErrorFromErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kDiskFull;
    case EROFS:    // write-protected medium
    case ETXTBSY:  // in use by a running program
    case EBUSY:
      return FileError::kPermissionDenied;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTDIR:
    case ENOENT:
    case ELOOP:
    case ENAMETOOLONG:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV:
      return FileError::kPathFileAccess;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return FileError::kTooManyFiles;
    case ENOMEDIUM:
      return FileError::kDiskNotReady;
    case EMEDIUMTYPE:
      return FileError::kDiskMedia;
    default:
      return FileError::kDeviceIO;
  }
}

}  // namespace veldan
