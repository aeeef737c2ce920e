#include "files/file_number.h"

#include <string>

#include "files/field_value.h"

namespace veldan {

namespace {

// Takes the byte at the reader's position when it is `c`.
bool Take(ProgramReader& file, char c) {
  if (file.position < file.bytes.size() && file.bytes[file.position] == c) {
    ++file.position;
    return true;
  }
  return false;
}

void SkipBlanks(ProgramReader& file) {
  while (Take(file, ' ')) {
  }
}

// Takes a CR and the LF right after it, if present.
bool TakeLineEnd(ProgramReader& file) {
  if (!Take(file, '\r')) return false;
  Take(file, '\n');
  return true;
}

}  // namespace

FileError ReadFileNumber(ProgramReader& file, Word& value) {
  SkipBlanks(file);
  if (file.position == file.bytes.size()) return FileError::kPastEnd;

  std::string field;
  bool ended_at_blank = false;
  while (file.position < file.bytes.size()) {
    char c = file.bytes[file.position];
    if (c == ' ') {
      ended_at_blank = true;
      break;
    }
    if (Take(file, ',') || TakeLineEnd(file)) break;
    ++file.position;
    if (c == '\0') continue;
    field += c;
    if (c == '\n') Take(file, '\r');
  }
  if (ended_at_blank) {
    SkipBlanks(file);
    if (!Take(file, ',')) TakeLineEnd(file);
  }
  return FieldValue(field, value);
}

}  // namespace veldan
