#include "command/help.h"

namespace veldan {

const std::array<std::string_view, 23> HelpText = {
    "              VELDAN V2.3 by Marrowby.",
    "       VELDAN has 100 memory boxes labelled 00 to 99.",
    " It also has a program counter (PC), an accumulator (AC) and",
    "                    a Stack Pointer (SP).",
    "VELDAN has 18 instructions (Assembler equivalents in brackets):",
    "   0 halt (HLT).",
    "   2 return from subroutine (RTS).",
    "   3 load the accumulator with the number in the next box (LDA #).",
    "   5 add the number in the next box to the accumulator (ADD #).",
    "   6 subtract the number in the next box from the accumulator (SUB #).",
    " 1AA input a number from the keyboard into box AA (INP).",
    " 2AA output the number in box AA to the screen (OUT).",
    " 3AA copy the number in box AA into the accumulator (LDA).",
    " 4AA copy the number in the accumulator into box AA (STA).",
    " 5AA add the number in box AA to the accumulator (ADD).",
    " 6AA subtract the number in box AA from the accumulator (SUB).",
    " 7AA jump to box AA (JMP).",
    " 8AA jump to the subroutine starting at box AA (JSR).",
    " 9AA branch to box AA if the accumulator is negative (BMI).",
    "10AA branch to box AA if the accumulator is equal to zero (BEQ).",
    "11AA branch to box AA if the accumulator is positive (BPL).",
    "12AA add one to box AA (INC).",
    "13AA subtract one from box AA (DEC).",
};

std::string CommandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

bool IsHelpRequest(std::string_view command_line) {
  std::size_t first = command_line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::size_t last = command_line.find_last_not_of(' ');
  return command_line.substr(first, last - first + 1) == "?";
}

void WriteHelp(std::ostream& out) {
  for (std::string_view line : HelpText) out << line << '\n';
  out.flush();
}

}  // namespace veldan
