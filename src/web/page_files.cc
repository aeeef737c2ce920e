#include "web/page_files.h"

#include <charconv>
#include <filesystem>

#include "files/program_disk.h"
#include "files/program_format.h"

namespace veldan {

std::string_view StoreProgramFile(const std::string& directory, int n, std::string_view bytes) {
  if (n < kFirstFileNumber || n > kLastFileNumber) return "A file number is 1 to 9999.";
  if (bytes.size() > kMaxProgramFileBytes) return "This file is too large for a program file.";
  const std::filesystem::path path = std::filesystem::path(directory) / ProgramFileName(n);
  return FileErrorMessage(ReplaceFile(path, bytes));
}

int ProgramFileNumber(std::string_view name) {
  constexpr std::string_view kExtension = ".OBJ";
  if (name.size() <= kExtension.size() || name.size() > 4 + kExtension.size()) return 0;
  const std::string_view digits = name.substr(0, name.size() - kExtension.size());
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  // Only the name Save gives number n counts: no leading zero, no sign.
  if (n < kFirstFileNumber || ProgramFileName(n) != name) return 0;
  return n;
}

}  // namespace veldan
