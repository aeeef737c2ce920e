#include "support/instruction_cases.h"

namespace veldan::testing {

namespace {

constexpr const char* kHalted = "halt";
constexpr const char* kPastBox99 = "PC cannot move past box 99";

// LDA # ac, then the branch word at box 2: box 3 outputs 1 (not taken), box 6 outputs 2.
std::map<int, int> Branch(int word, int ac) {
  return {{0, 3}, {1, ac}, {2, word}, {3, 210}, {4, 0}, {6, 211}, {7, 0}, {10, 1}, {11, 2}};
}

// Box 00 holds INP 01 and box 02 JMP 00, so box 01 runs each word the input gives: JSR 00
// pushes; INP 99, once the first push has overwritten box 99, puts JSR 99 back there; 97
// more pushes, and JSR 99 with SP 1 leaves PC at box 99 with a full stack.
std::vector<int> FillThenJsr99() {
  std::vector<int> input{800, 199, 899};
  input.insert(input.end(), 97, 800);
  input.push_back(899);
  return input;
}

constexpr Stop kHalt = Stop::kHalt;
constexpr Stop kEnd = Stop::kEndOfMemory;

}  // namespace

// name, program, input; stop, PC, steps, AC, SP, boxes after, outputs, what veldan-run says
const std::vector<InstructionCase> kInstructionCases = {
    {"HLT", {}, {}, kHalt, 0, 1, 0, 99, {}, {}, kHalted},
    {"illegal 7", {{0, 7}}, {}, Stop::kIllegal, 0, 1, 0, 99, {}, {}, "word 7 is no instruction"},
    {"illegal negative", {{0, -1}}, {}, Stop::kIllegal, 0, 1, 0, 99, {}, {},
     "word -1 is no instruction"},
    {"illegal 1400", {{0, 1400}}, {}, Stop::kIllegal, 0, 1, 0, 99, {}, {},
     "word 1400 is no instruction"},
    {"JSR and RTS", {{0, 810}, {1, 220}, {2, 0}, {10, 2}, {20, 5}}, {}, kHalt, 2, 4, 0, 99,
     {{99, 1}}, {5}, kHalted},
    {"RTS on an empty stack", {{0, 2}}, {}, Stop::kEmptyStack, 0, 1, 0, 99, {}, {},
     "RTS with an empty stack"},
    {"RTS popping 150", {{0, 810}, {10, 3}, {11, 150}, {12, 499}, {13, 2}}, {}, Stop::kBadReturn,
     13, 4, 150, 99, {{99, 150}}, {}, "RTS to 150, which is no box"},
    {"RTS popping -1", {{0, 810}, {10, 3}, {11, -1}, {12, 499}, {13, 2}}, {}, Stop::kBadReturn,
     13, 4, -1, 99, {{99, -1}}, {}, "RTS to -1, which is no box"},
    {"LDA #", {{0, 3}, {1, 42}, {2, 410}, {3, 210}}, {}, kHalt, 4, 4, 42, 99, {{10, 42}}, {42},
     kHalted},
    {"LDA # at box 98", {{0, 798}, {98, 3}, {99, 7}}, {}, kEnd, 99, 2, 7, 99, {}, {}, kPastBox99},
    {"LDA # at box 99", {{0, 799}, {99, 3}}, {}, kEnd, 99, 2, 0, 99, {}, {}, kPastBox99},
    {"ADD # wraps past 9999", {{0, 3}, {1, 9999}, {2, 5}, {3, 1}, {4, 410}, {5, 210}}, {}, kHalt,
     6, 5, -999, 99, {{10, -999}}, {-999}, kHalted},
    {"SUB # wraps below -999", {{0, 3}, {1, -999}, {2, 6}, {3, 1}, {4, 410}, {5, 210}}, {},
     kHalt, 6, 5, 9999, 99, {{10, 9999}}, {9999}, kHalted},
    {"ADD # at box 99", {{0, 799}, {99, 5}}, {}, kEnd, 99, 2, 0, 99, {}, {}, kPastBox99},
    {"SUB # at box 98", {{0, 3}, {1, 10}, {2, 798}, {98, 6}, {99, 4}}, {}, kEnd, 99, 3, 6, 99, {},
     {}, kPastBox99},
    {"LDA and STA", {{0, 310}, {1, 411}, {2, 211}, {10, 77}}, {}, kHalt, 3, 4, 77, 99, {{11, 77}},
     {77}, kHalted},
    {"STA at box 99", {{0, 3}, {1, 12}, {2, 799}, {99, 411}}, {}, kEnd, 99, 3, 12, 99, {{11, 12}},
     {}, kPastBox99},
    {"ADD wraps", {{0, 3}, {1, 9999}, {2, 510}, {3, 411}, {4, 211}, {10, 1}}, {}, kHalt, 5, 5,
     -999, 99, {{11, -999}}, {-999}, kHalted},
    {"ADD", {{0, 3}, {1, -30}, {2, 510}, {3, 411}, {4, 211}, {10, 25}}, {}, kHalt, 5, 5, -5, 99,
     {{11, -5}}, {-5}, kHalted},
    {"SUB wraps", {{0, 3}, {1, -999}, {2, 610}, {3, 411}, {4, 211}, {10, 1}}, {}, kHalt, 5, 5,
     9999, 99, {{11, 9999}}, {9999}, kHalted},
    {"SUB below zero", {{0, 610}, {1, 411}, {2, 211}, {10, 1}}, {}, kHalt, 3, 4, -1, 99,
     {{11, -1}}, {-1}, kHalted},
    {"JMP", {{0, 742}, {42, 250}, {50, 7}}, {}, kHalt, 43, 3, 0, 99, {}, {7}, kHalted},
    {"JMP to itself", {{0, 700}}, {}, Stop::kLimit, 0, 50, 0, 99, {}, {},
     "stopped by the step limit", 50},
    {"JSR pushes the return box", {{0, 850}, {50, 299}}, {}, kHalt, 51, 3, 0, 98, {{99, 1}}, {1},
     kHalted},
    {"JSR at box 99", {{0, 799}, {99, 850}}, {}, kEnd, 99, 2, 0, 99, {}, {}, kPastBox99},
    // JSR 00 again and again: 99 pushes fill boxes 99 down to 01, the 100th finds SP 0.
    {"JSR with a full stack", {{0, 800}}, {}, Stop::kFullStack, 0, 100, 0, 0,
     {{0, 800}, {1, 1}, {50, 1}, {99, 1}}, {}, "JSR with a full stack"},
    {"JSR at box 99 with a full stack", {{0, 101}, {2, 700}}, FillThenJsr99(), kEnd, 99, 202, 0,
     0, {{0, 101}, {1, 2}, {2, 2}, {50, 2}, {99, 899}}, {}, kPastBox99},
    {"BMI not taken at 0", Branch(906, 0), {}, kHalt, 4, 4, 0, 99, {}, {1}, kHalted},
    {"BMI taken", Branch(906, -1), {}, kHalt, 7, 4, -1, 99, {}, {2}, kHalted},
    {"BEQ taken at 0", Branch(1006, 0), {}, kHalt, 7, 4, 0, 99, {}, {2}, kHalted},
    {"BEQ not taken", Branch(1006, 4), {}, kHalt, 4, 4, 4, 99, {}, {1}, kHalted},
    {"BPL taken at 0", Branch(1106, 0), {}, kHalt, 7, 4, 0, 99, {}, {2}, kHalted},
    {"BPL not taken", Branch(1106, -4), {}, kHalt, 4, 4, -4, 99, {}, {1}, kHalted},
    {"branch not taken at 99", {{0, 3}, {1, -4}, {2, 799}, {99, 1130}}, {}, kEnd, 99, 3, -4, 99,
     {}, {}, kPastBox99},
    {"INC", {{0, 1210}, {1, 210}, {10, 5}}, {}, kHalt, 2, 3, 0, 99, {{10, 6}}, {6}, kHalted},
    {"INC wraps 9999", {{0, 1210}, {1, 210}, {10, 9999}}, {}, kHalt, 2, 3, 0, 99, {{10, -999}},
     {-999}, kHalted},
    {"DEC", {{0, 1310}, {1, 210}}, {}, kHalt, 2, 3, 0, 99, {{10, -1}}, {-1}, kHalted},
    {"DEC wraps -999", {{0, 1310}, {1, 210}, {10, -999}}, {}, kHalt, 2, 3, 0, 99, {{10, 9999}},
     {9999}, kHalted},
    // Box 19, the last of its row, as below: "%-32768" runs over no marker.
    {"DEC to -32768", {{0, 1319}, {1, 219}, {19, -32767}}, {}, kHalt, 2, 3, 0, 99,
     {{19, -32768}}, {-32768}, kHalted},
    {"ADD of loaded values", {{0, 3}, {1, 5}, {2, 510}, {3, 411}, {4, 211}, {10, 20000}}, {},
     kHalt, 5, 5, 9006, 99, {{11, 9006}}, {9006}, kHalted},
    {"ADD to -32768, folded", {{0, 3}, {1, -30000}, {2, 510}, {3, 419}, {4, 219}, {10, -2768}},
     {}, kHalt, 5, 5, -21769, 99, {{19, -21769}}, {-21769}, kHalted},
    {"INC of a loaded value", {{0, 1210}, {1, 210}, {10, 20000}}, {}, kHalt, 2, 3, 0, 99,
     {{10, 20001}}, {20001}, kHalted},
    // Box 89, the last of its row: on the screen its seven characters run over no marker.
    {"OUT of a loaded value", {{0, 289}, {89, -32768}}, {}, kHalt, 1, 2, 0, 99, {}, {-32768},
     kHalted},
    {"INP and OUT", {{0, 110}, {1, 210}}, {-25}, kHalt, 2, 3, 0, 99, {{10, -25}}, {-25}, kHalted},
    {"INP at box 99", {{0, 799}, {99, 150}}, {8}, kEnd, 99, 2, 0, 99, {{50, 8}}, {}, kPastBox99},
    {"INP with no input", {{0, 110}, {10, 3}}, {}, Stop::kNoInput, 0, 1, 0, 99, {{10, 3}}, {},
     "out of input"},
};

}  // namespace veldan::testing
