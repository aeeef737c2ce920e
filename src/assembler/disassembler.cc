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

// Each box's statement, and whether the box holds the value of the "#" instruction
// before it.
struct BoxStatement {
  std::string text;
  bool value = false;
};

std::vector<BoxStatement> Statements(const ProgramWords& words) {
  std::vector<BoxStatement> statements(kBoxCount);
  auto at = [&](int k) { return words[static_cast<std::size_t>(k)]; };
  for (int k = 0; k < kBoxCount; ++k) {
    std::string& statement = statements[static_cast<std::size_t>(k)].text;
    int box = 0;
    const Instruction* instruction = DecodeWord(at(k), box);
    if (instruction == nullptr) {
      statement = Data(at(k));
    } else if (instruction->operand == OperandKind::kValue) {
      // Its value is the next box, shown as DAT; in box 99 there is no next box.
      if (k == kBoxCount - 1) {
        statement = Data(at(k));
      } else {
        statement = std::string(instruction->mnemonic) + " #";
        ++k;
        statements[static_cast<std::size_t>(k)] = {Data(at(k)), true};
      }
    } else if (instruction->operand == OperandKind::kBox) {
      statement = std::string(instruction->mnemonic) + " " + TwoDigits(box);
    } else {
      statement = std::string(instruction->mnemonic);
    }
  }
  return statements;
}

}  // namespace

std::vector<std::string> ListedStatements(const ProgramWords& words) {
  std::vector<std::string> texts;
  for (BoxStatement& statement : Statements(words)) texts.push_back(std::move(statement.text));
  return texts;
}

std::string InstructionText(Word word, Word next) {
  int box = 0;
  const Instruction* instruction = DecodeWord(word, box);
  if (instruction == nullptr) return Data(word);
  std::string text(instruction->mnemonic);
  switch (instruction->operand) {
    case OperandKind::kNone:
      break;
    case OperandKind::kValue:
      text += " #" + std::to_string(next);
      break;
    case OperandKind::kBox:
      text += " " + TwoDigits(box);
      break;
  }
  return text;
}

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
  const std::vector<BoxStatement> statements = Statements(words);
  std::string& listing = result.listing;
  int k = 0;
  while (k < kBoxCount) {
    // A box of 0 is listed; enough further boxes of 0 after it are one comment.
    int end = k;
    while (end < kBoxCount && at(end) == 0) ++end;
    if (!statements[static_cast<std::size_t>(k)].value && end - k > kListedZeroRun) {
      listing += Line("HLT", BoxComment(k, 0));
      const std::string comment = TwoDigits(k + 1) + " to " + TwoDigits(end - 1) + " hold 0";
      listing += Line(end < kBoxCount ? "ORG " + TwoDigits(end) : "", comment);
      k = end;
      continue;
    }
    listing += Line(statements[static_cast<std::size_t>(k)].text, BoxComment(k, at(k)));
    ++k;
  }
  return result;
}

}  // namespace veldan
