#include "files/program_format.h"

#include <algorithm>

#include "base/number_text.h"
#include "base/text.h"
#include "files/file_number.h"
#include "machine/instruction_set.h"

namespace veldan {

std::string ProgramFileName(int n) { return std::to_string(n) + ".OBJ"; }

bool IsProgramFileName(std::string_view name) {
  if (!name.ends_with(".OBJ")) return false;
  const std::string_view digits = name.substr(0, name.size() - 4);
  if (digits.empty() || digits.size() > 4 || digits.front() == '0') return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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

FileError ReadProgramBytes(std::string_view file, ProgramWords& words) {
  if (file.size() <= 1) return FileError::kNoProgram;
  return ReadProgram(file, words);
}

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether a line reads as a statement of a source: a ";" comment, or, after any labels,
// a mnemonic alone or followed by a blank, "#" or ";".
bool IsSourceLine(std::string_view line) {
  auto skip_blanks = [&] {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  };
  skip_blanks();
  if (line.starts_with(';')) return true;
  for (;;) {
    std::size_t n = 0;
    while (n < line.size() && (IsAsciiLetter(line[n]) || line[n] == '_' ||
                               (n > 0 && line[n] >= '0' && line[n] <= '9'))) {
      ++n;
    }
    if (n == 0) return false;
    const std::string_view word = line.substr(0, n);
    line.remove_prefix(n);
    if (line.starts_with(':')) {  // a label
      line.remove_prefix(1);
      skip_blanks();
      continue;
    }
    return IsMnemonic(word) && (line.empty() || IsBlank(line.front()) || line.front() == '#' ||
                                line.front() == ';' || line.front() == '\r');
  }
}

}  // namespace

std::string_view PastEndHint(std::string_view file) {
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    if (IsSourceLine(file.substr(at, end - at))) {
      return "this looks like an assembler source: assemble it with veldan-asm";
    }
    at = end + 1;
  }
  if (file.find('\n') != std::string_view::npos && file.find('\r') == std::string_view::npos) {
    return "the file has LF line ends; program files end each line with CR LF";
  }
  return "";
}

}  // namespace veldan
