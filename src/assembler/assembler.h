// The assembler: a source text of mnemonics, one statement a line, into the 100 words of
// a program file. Pure: it works on text already read. docs/assembler.md describes the
// source language.
//
//   start:  INP  a        ; label, mnemonic, operand, comment
//           LDA  #5       ; two boxes: the word 3 and the value 5
//           HLT
//   a:      DAT  0        ; a data word
//           ORG  90       ; what follows goes to box 90
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "files/program_format.h"

namespace veldan {

// What is wrong at a place of the source (its line and column, both from 1), with a note
// that points at a second place where one helps ("'x' was first defined here").
struct SourceError : Diagnostic {
  std::optional<Diagnostic> note;
};

struct Assembly {
  ProgramWords words{};             // 0 in every box no statement placed a word in
  int filled = 0;                   // the boxes that statements placed words in
  std::vector<SourceError> errors;  // by line and column; empty when the source is good
  std::size_t error_count = 0;      // every error of the source, kept in `errors` or not
  // For each box, the line of the statement that placed its word (both boxes of "LDA #5"
  // have the line of the LDA); 0 for a box no statement placed a word in.
  std::array<int, kBoxCount> lines{};
};

// Assembles `source`. Every error of the source is reported, not only the first; when
// there is any, `words` is not a program to be written. At most the first `kept_errors`
// errors, by line and column, are kept in `errors` (the others only counted), so that the
// memory a source with an error on every line takes does not grow with its errors.
Assembly Assemble(std::string_view source, std::size_t kept_errors = SIZE_MAX);

// The lines a compiler would print for `error` in the source file `file`:
// "file:line:column: error: message", then "file:line:column: note: ..." when it has a
// note; each line ends with '\n'.
std::string SourceErrorText(std::string_view file, const SourceError& error);

}  // namespace veldan
