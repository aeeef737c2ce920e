#include "runner/program_file.h"

#include "files/program_disk.h"

namespace veldan {

bool LoadTextFile(const std::string& path, std::string& bytes, std::string& error) {
  // The directory "" takes the path as it is.
  FileRead file = ReadFileBytes("", path);
  if (file.error != FileError::kNone) {
    error = FileErrorMessage(file.error);
    return false;
  }
  if (file.missing) {
    error = "File not found";
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

bool LoadProgramFile(const std::string& path, ProgramWords& words, std::string& error) {
  std::string bytes;
  if (!LoadTextFile(path, bytes, error)) return false;
  if (bytes.size() <= 1) {
    error = "No program in the file";
    return false;
  }
  const FileError read = ReadProgram(bytes, words);
  if (read != FileError::kNone) {
    error = FileErrorMessage(read);
    return false;
  }
  return true;
}

bool DumpProgramFile(const std::string& path, const ProgramWords& words, std::string& error) {
  // ReplaceFile puts its temporary file beside the name, in the same directory.
  const std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const FileError written = ReplaceFile(directory, name, ProgramText(words));
  if (written != FileError::kNone) {
    error = FileErrorMessage(written);
    return false;
  }
  return true;
}

}  // namespace veldan
