#include "assembler/disassembler.h"

#include <string_view>

#include "base/number_text.h"
#include "base/text.h"
#include "machine/instruction_set.h"
#include "machine/machine.h"

namespace veldan {

namespace {

constexpr std::string_view kIndent = "        ";
constexpr std::size_t kStatementWidth = 12;  // the comment's column, after the indent

std::string TwoDigits(int box) {
  return std::string{static_cast<char>('0' + box / 10), static_cast<char>('0' + box % 10)};
}

std::string Line(std::string_view statement, std::string_view comment) {
  std::string line(kIndent);
  line += statement;
  if (statement.size() < kStatementWidth) line.append(kStatementWidth - statement.size(), ' ');
  line += "; ";
  line += comment;
  line += '\n';
  return line;
}

// "07   110": the box, and its word as the simulator shows it.
std::string BoxComment(int box, Word word) {
  return TwoDigits(box) + "  " + std::string(WordText(word).view());
}

std::string Data(Word word) { return "DAT " + std::to_string(word); }

// The instruction that `word` is, as the machine decodes it; nullptr for a word that
// is none. `box` is set to AA for a box instruction.
const Instruction* DecodeWord(Word word, int& box) {
  const Decoded decoded = Decode(word);
  box = decoded.operand;
  if (decoded.opcode != kHalt) return FindInstruction(decoded.opcode);
  const Instruction* halt = FindInstruction(kHalt);
  return word == halt->word ? halt : nullptr;
}

}  // namespace

Disassembly Disassemble(const ProgramWords& words) {
  Disassembly result;
  for (int k = 0; k < kBoxCount; ++k) {
    const Word word = words[static_cast<std::size_t>(k)];
    if (!InRing(word)) {
      result.errors.push_back({0, 0, Join("box ", k, " holds ", word, ", outside -999..9999")});
    }
  }
  if (!result.errors.empty()) return result;

  auto at = [&](int k) { return words[static_cast<std::size_t>(k)]; };
  std::string& listing = result.listing;
  int k = 0;
  while (k < kBoxCount) {
    // A box of 0 is listed; enough further boxes of 0 after it are one comment.
    int end = k;
    while (end < kBoxCount && at(end) == 0) ++end;
    if (end - k > kListedZeroRun) {
      listing += Line("HLT", BoxComment(k, 0));
      const std::string comment = TwoDigits(k + 1) + " to " + TwoDigits(end - 1) + " hold 0";
      listing += Line(end < kBoxCount ? "ORG " + TwoDigits(end) : "", comment);
      k = end;
      continue;
    }
    int box = 0;
    const Instruction* instruction = DecodeWord(at(k), box);
    std::string statement;
    if (instruction == nullptr) {
      statement = Data(at(k));
    } else if (instruction->operand == OperandKind::kValue) {
      // Its value is the next box, shown as DAT; in box 99 there is no next box.
      if (k == kBoxCount - 1) {
        statement = Data(at(k));
      } else {
        listing += Line(std::string(instruction->mnemonic) + " #", BoxComment(k, at(k)));
        ++k;
        statement = Data(at(k));
      }
    } else if (instruction->operand == OperandKind::kBox) {
      statement = std::string(instruction->mnemonic) + " " + TwoDigits(box);
    } else {
      statement = std::string(instruction->mnemonic);
    }
    listing += Line(statement, BoxComment(k, at(k)));
    ++k;
  }
  return result;
}

}  // namespace veldan
