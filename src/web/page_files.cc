#include "web/page_files.h"

#include <string>

#include "files/program_disk.h"

namespace veldan {

std::string_view CheckProgramFile(std::string_view bytes, std::uint64_t size,
                                  ProgramWords& words) {
  if (const FileError error = CheckFileSize(size); error != FileError::kNone) {
    return FileErrorMessage(error);
  }
  return FileErrorMessage(ReadProgramBytes(bytes, words));
}

int ProgramFileNumber(std::string_view name) {
  if (!IsProgramFileName(name)) return 0;
  return std::stoi(std::string(name.substr(0, name.find('.'))));
}

int NumberInName(std::string_view name) {
  const std::size_t zeros = name.find_first_not_of('0');
  if (zeros == std::string_view::npos) return 0;
  std::string program(name.substr(zeros));
  const std::size_t dot = program.rfind('.');
  if (dot == std::string::npos) return 0;
  for (std::size_t i = dot + 1; i < program.size(); ++i) {
    if (program[i] >= 'a' && program[i] <= 'z') program[i] = static_cast<char>(program[i] - 32);
  }
  return ProgramFileNumber(program);
}

}  // namespace veldan
