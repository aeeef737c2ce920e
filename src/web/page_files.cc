#include "web/page_files.h"

#include <charconv>
#include <filesystem>

#include "files/program_disk.h"

namespace veldan {

std::string_view CheckProgramFile(std::string_view bytes, ProgramWords& words) {
  // The limits of LoadProgram and ReadFileBytes: Load beeps at a file of at most one
  // byte, and refuses to read one larger than kMaxProgramFileBytes.
  if (bytes.size() <= 1) return "No program in the file";
  if (bytes.size() > kMaxProgramFileBytes) return FileErrorMessage(FileError::kDeviceIO);
  return FileErrorMessage(ReadProgram(bytes, words));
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
