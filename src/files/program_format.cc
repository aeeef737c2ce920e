#include "files/program_format.h"

#include "base/number_text.h"
#include "files/file_number.h"

namespace veldan {

std::string ProgramFileName(int n) { return std::to_string(n) + ".OBJ"; }

std::string ProgramText(const ProgramWords& words) {
  std::string text;
  for (Word v : words) {
    text += FormatNumber("####", v);
    text += "\r\n";
  }
  return text;
}

FileError ReadProgram(std::string_view file, ProgramWords& words) {
  ProgramReader reader(file);
  ProgramWords read{};
  for (Word& v : read) {
    FileError error = ReadFileNumber(reader, v);
    if (error != FileError::kNone) return error;
  }
  words = read;
  return FileError::kNone;
}

}  // namespace veldan
