// Fuzz target: any bytes as a source for the assembler, and the same bytes as the words
// of a program for the disassembler.
//
// As a source: the assembler gives words or errors, never a crash; each error lies on a
// line of the source, and they come in order; a source it accepts gives words of
// -999..9999 whose listing assembles back to them.
// As words (two bytes a box, see WordsOf): every program of -999..9999 lists without an
// error, and the listing assembles back to the same words, so to the same program file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assembler/assembler.h"
#include "assembler/disassembler.h"
#include "files/program_format.h"
#include "fuzz_check.h"
#include "machine/machine.h"

namespace {

using veldan::Assembly;
using veldan::ProgramWords;
using veldan::Word;

// Two bytes a box, boxes past the input 0. The low two bits choose what the box holds, so
// that instructions, "#" codes and runs of 0 are as common as any value of the ring.
ProgramWords WordsOf(const std::uint8_t* data, std::size_t size) {
  ProgramWords words{};
  for (std::size_t k = 0; k < words.size() && 2 * k + 1 < size; ++k) {
    const unsigned raw = data[2 * k] | (unsigned{data[2 * k + 1]} << 8);
    const int rest = static_cast<int>(raw >> 2);
    switch (raw & 3) {
      case 0:
        words[k] = 0;
        break;
      case 1:
        words[k] = static_cast<Word>(rest % 8);
        break;  // 0..7: HLT, RTS, "#" codes
      case 2:
        words[k] = static_cast<Word>(100 + rest % 1300);
        break;  // 100..1399: box instructions
      default:
        words[k] = static_cast<Word>(veldan::kLeastWord + rest % veldan::kRingSize);
        break;
    }
  }
  return words;
}

// The listing of `words` assembles back to them.
void CheckRoundTrip(const ProgramWords& words) {
  const veldan::Disassembly listing = veldan::Disassemble(words);
  FUZZ_CHECK(listing.errors.empty());
  const Assembly again = veldan::Assemble(listing.listing);
  FUZZ_CHECK(again.errors.empty());
  FUZZ_CHECK(again.words == words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const Assembly assembly = veldan::Assemble(source);
  int lines = 1;
  for (char c : source) lines += c == '\n';
  int last_line = 1;
  int last_column = 1;
  for (const veldan::SourceError& error : assembly.errors) {
    FUZZ_CHECK(error.line >= 1 && error.line <= lines);
    FUZZ_CHECK(error.column >= 1 && static_cast<std::size_t>(error.column) <= size);
    FUZZ_CHECK(error.line > last_line || (error.line == last_line && error.column >= last_column));
    FUZZ_CHECK(!error.message.empty());
    last_line = error.line;
    last_column = error.column;
  }
  if (assembly.errors.empty()) {
    for (Word word : assembly.words) FUZZ_CHECK(veldan::InRing(word));
    CheckRoundTrip(assembly.words);
  }

  CheckRoundTrip(WordsOf(data, size));
  return 0;
}
