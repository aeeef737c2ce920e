// The disassembler: the 100 words of a program file as a source listing, one line a box,
// that the assembler turns back into the same words. Pure. docs/assembler.md shows it.
//
//           INP 10      ; 00   110      statement, then box and word as a comment
//           LDA #       ; 01     3      a "#" instruction, and its value as DAT
//           DAT 5       ; 02     5
//           HLT         ; 03     0
//           ORG 20      ; 04 to 19 hold 0   boxes of 0 after a box of 0, left out
#pragma once

#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/types.h"
#include "files/program_format.h"

namespace veldan {

// The fewest boxes of 0 in a row, after a box of 0, that a listing leaves out, naming
// them in a comment.
inline constexpr int kListedZeroRun = 10;

struct Disassembly {
  std::string listing;             // "" when there are errors
  std::vector<Diagnostic> errors;  // "box 17 holds 10000, outside -999..9999", box by box,
                                   // each of the whole program (line and column 0)
};

// Each box's statement as a listing writes it, zeros and all: "INP 10", "LDA #" and,
// for the box after it, "DAT 5"; "HLT" for 0; "DAT 1400" for a word that is no
// instruction (values outside -999..9999 included).
std::vector<std::string> ListedStatements(const ProgramWords& words);

// The instruction `word` on one line, the value of a "#" instruction (the word after it,
// `next`) written after the "#" as a source would: "ADD 22", "LDA #5", "HLT"; "DAT 1400"
// for a word that is no instruction.
std::string InstructionText(Word word, Word next);

// The listing of `words`. Each box is a statement: an instruction as its mnemonic, the
// box after a "#" instruction and every word that is no instruction as DAT. Where
// kListedZeroRun or more boxes of 0 follow a box of 0, that box is listed (HLT) and the
// rest is one comment, with an ORG to the box after them. A value outside -999..9999,
// which no statement can write, is an error.
Disassembly Disassemble(const ProgramWords& words);

}  // namespace veldan
