#include "web/host/page_files.h"

#include <string>

#include "base/text.h"
#include "files/program_disk.h"

namespace veldan {

std::string CheckProgramFile(std::string_view bytes, std::uint64_t size, ProgramWords& words) {
  if (std::string refusal = FileSizeRefusal(size); !refusal.empty()) return refusal;
  return std::string(FileErrorMessage(ReadProgramBytes(bytes, words)));
}

std::string FileSizeRefusal(std::uint64_t size) {
  return CheckFileSize(size) == FileError::kNone ? "" : TooLargeMessage(size);
}

int ProgramFileNumber(std::string_view name) {
  if (!IsProgramFileName(name)) return 0;
  return std::stoi(std::string(name.substr(0, name.find('.'))));
}

int NumberInName(std::string_view name) {
  const std::size_t first = name.find_first_not_of('0');
  const std::size_t dot = name.rfind('.');
  if (first == std::string_view::npos || dot == std::string_view::npos || dot < first) return 0;
  constexpr std::string_view kExtension = ".OBJ";
  if (!SameIgnoringCase(name.substr(dot), kExtension)) return 0;
  return ProgramFileNumber(std::string(name.substr(first, dot - first)) + std::string(kExtension));
}

}  // namespace veldan
