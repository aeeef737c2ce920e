// The instruction set of the machine: the opcodes that decoding gives, each instruction's
// word and mnemonic as the help text lists them, and the mnemonics of the source language
// that the assembler reads and listings write, in one lookup.
//
//   word      instruction         word    instruction
//   0         HLT (stops)         1AA     INP  box AA from the keyboard
//   2         RTS                 2AA     OUT  box AA to the output field
//   3 n       LDA # n             3AA     LDA  4AA STA  5AA ADD  6AA SUB
//   5 n       ADD # n             7AA     JMP  8AA JSR
//   6 n       SUB # n             9AA     BMI  10AA BEQ  11AA BPL
//                                 12AA    INC  13AA DEC
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace veldan {

// Opcodes as decoding writes them: the negated short code for the one-box and "#"
// instructions, the hundreds (1..13) for the box instructions. HLT is never decoded: the
// word 0 stops the machine; kHalt stands for it in the table below.
enum Opcode : std::int16_t {
  kHalt = 0,
  kRts = -2,
  kLdaImmediate = -3,
  kAddImmediate = -5,
  kSubImmediate = -6,
  kInp = 1,
  kOut = 2,
  kLda = 3,
  kSta = 4,
  kAdd = 5,
  kSub = 6,
  kJmp = 7,
  kJsr = 8,
  kBmi = 9,
  kBeq = 10,
  kBpl = 11,
  kInc = 12,
  kDec = 13,
};

// What follows an instruction's mnemonic.
enum class OperandKind : std::uint8_t {
  kNone,   // HLT, RTS: the word alone
  kValue,  // LDA #, ADD #, SUB #: the value in the next box
  kBox,    // the box instructions: AA in the word
};

struct Instruction {
  Opcode opcode;
  std::string_view mnemonic;  // "LDA", with "#" kept apart in `operand`
  OperandKind operand;
  std::int16_t word;  // the word, with AA = 00 for a box instruction
};

inline constexpr std::array<Instruction, 18> kInstructions{{
    {kHalt, "HLT", OperandKind::kNone, 0},
    {kRts, "RTS", OperandKind::kNone, 2},
    {kLdaImmediate, "LDA", OperandKind::kValue, 3},
    {kAddImmediate, "ADD", OperandKind::kValue, 5},
    {kSubImmediate, "SUB", OperandKind::kValue, 6},
    {kInp, "INP", OperandKind::kBox, 100},
    {kOut, "OUT", OperandKind::kBox, 200},
    {kLda, "LDA", OperandKind::kBox, 300},
    {kSta, "STA", OperandKind::kBox, 400},
    {kAdd, "ADD", OperandKind::kBox, 500},
    {kSub, "SUB", OperandKind::kBox, 600},
    {kJmp, "JMP", OperandKind::kBox, 700},
    {kJsr, "JSR", OperandKind::kBox, 800},
    {kBmi, "BMI", OperandKind::kBox, 900},
    {kBeq, "BEQ", OperandKind::kBox, 1000},
    {kBpl, "BPL", OperandKind::kBox, 1100},
    {kInc, "INC", OperandKind::kBox, 1200},
    {kDec, "DEC", OperandKind::kBox, 1300},
}};

// The table entry of an opcode; nullptr for a value that is none.
constexpr const Instruction* FindInstruction(int opcode) {
  for (const Instruction& instruction : kInstructions) {
    if (instruction.opcode == opcode) return &instruction;
  }
  return nullptr;
}

// The mnemonics of the source language that are no instruction of the machine: a data
// word, and the box where the statements that follow go.
inline constexpr std::string_view kDataMnemonic = "DAT";
inline constexpr std::string_view kOriginMnemonic = "ORG";

// The instruction of `mnemonic`, in either case, in its "#" form when `hash` and in its
// other form otherwise; nullptr when there is none of that form.
constexpr const Instruction* FindMnemonic(std::string_view mnemonic, bool hash) {
  for (const Instruction& instruction : kInstructions) {
    if (SameIgnoringCase(instruction.mnemonic, mnemonic) &&
        (instruction.operand == OperandKind::kValue) == hash) {
      return &instruction;
    }
  }
  return nullptr;
}

// Whether `text` is a mnemonic of the source language, in either case: an instruction's,
// DAT or ORG.
constexpr bool IsMnemonic(std::string_view text) {
  return FindMnemonic(text, false) != nullptr || FindMnemonic(text, true) != nullptr ||
         SameIgnoringCase(text, kDataMnemonic) || SameIgnoringCase(text, kOriginMnemonic);
}

}  // namespace veldan
