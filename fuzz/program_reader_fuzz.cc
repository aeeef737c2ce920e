// Fuzz target: any bytes as a program file for Load.
//
// ReadProgram must give either 100 values or one of its two errors, leaving the boxes
// untouched on an error; and what Save would write for the values read must read back as
// the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/program_format.h"
#include "fuzz_check.h"

namespace {

using veldan::FileError;
using veldan::ProgramWords;

// Boxes that no successful read of a short file can leave as they are.
ProgramWords Marked() {
  ProgramWords words{};
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = static_cast<veldan::Word>(-7000 - k);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const ProgramWords before = Marked();

  ProgramWords words = before;
  FileError error = veldan::ReadProgram(file, words);
  if (error == FileError::kPastEnd || error == FileError::kOverflow) {
    FUZZ_CHECK(words == before);
    return 0;
  }
  FUZZ_CHECK(error == FileError::kNone);

  // The same bytes read again give the same values.
  ProgramWords again = before;
  FUZZ_CHECK(veldan::ReadProgram(file, again) == FileError::kNone);
  FUZZ_CHECK(again == words);

  // Save's rendering: a line of at least four characters and CR LF for each box, which
  // Load reads back as the same values.
  const std::string text = veldan::ProgramText(words);
  FUZZ_CHECK(text.size() >= 600);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  FUZZ_CHECK(lines == 100);
  ProgramWords round_trip = before;
  FUZZ_CHECK(veldan::ReadProgram(text, round_trip) == FileError::kNone);
  FUZZ_CHECK(round_trip == words);
  return 0;
}
