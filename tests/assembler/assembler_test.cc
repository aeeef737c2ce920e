// The assembler on source texts: the words that good sources give, and the exact
// messages, lines and columns of bad ones.
#include "assembler/assembler.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "machine/instruction_set.h"
#include "support/test_name.h"

namespace veldan::testing {
namespace {

// The words of `boxes`, every other box 0.
ProgramWords Words(const std::map<int, Word>& boxes) {
  ProgramWords words{};
  for (auto [box, word] : boxes) words[static_cast<std::size_t>(box)] = word;
  return words;
}

// Every error of an assembly as veldan-asm prints it for the file "p.vas".
std::string ErrorText(const Assembly& assembly) {
  std::string text;
  for (const SourceError& error : assembly.errors) text += SourceErrorText("p.vas", error);
  return text;
}

TEST(Assembler, EveryInstructionGivesItsWord) {
  for (const Instruction& instruction : kInstructions) {
    const std::string name(instruction.mnemonic);
    SCOPED_TRACE(name);
    switch (instruction.operand) {
      case OperandKind::kNone: {
        const Assembly a = Assemble("DAT 1\n" + name + "\nDAT 1\n");
        EXPECT_EQ(ErrorText(a), "");
        EXPECT_EQ(a.words, Words({{0, 1}, {1, instruction.word}, {2, 1}}));
        break;
      }
      case OperandKind::kValue: {
        const Assembly a = Assemble(name + " #-999\n" + name + " #9999\n");
        EXPECT_EQ(ErrorText(a), "");
        EXPECT_EQ(a.words,
                  Words({{0, instruction.word}, {1, -999}, {2, instruction.word}, {3, 9999}}));
        break;
      }
      case OperandKind::kBox: {
        const Assembly a = Assemble(name + " 0\n" + name + " 99\n");
        EXPECT_EQ(ErrorText(a), "");
        EXPECT_EQ(a.words,
                  Words({{0, instruction.word}, {1, static_cast<Word>(instruction.word + 99)}}));
        break;
      }
    }
  }
}

TEST(Assembler, EachBoxIsMappedToTheLineOfItsStatement) {
  const Assembly a = Assemble("; a comment\nstart:  LDA #5\n\n        OUT x\n"
                              "        ORG 20\nx:      DAT 7 ; data\n");
  EXPECT_EQ(ErrorText(a), "");
  std::array<int, kBoxCount> lines{};
  lines[0] = 2;  // both boxes of LDA #5
  lines[1] = 2;
  lines[2] = 4;
  lines[20] = 6;
  EXPECT_EQ(a.lines, lines);
}

// The boxes that statements fill, whatever they hold: 0s and gaps left by ORG count as
// they are.
TEST(Assembler, CountsTheBoxesItFills) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},
      {"; only a comment\n", 0},
      {"HLT\nDAT 0\n", 2},
      {"LDA #\nDAT 42\n", 2},
      {"ORG 90\nDAT 7\nLDA #8\nORG 5\nHLT\n", 4},
      {"ORG 97\nLDA #1\nRTS", 3},
  };
  for (const auto& [source, filled] : cases) {
    SCOPED_TRACE(source);
    const Assembly a = Assemble(source);
    EXPECT_EQ(ErrorText(a), "");
    EXPECT_EQ(a.filled, filled);
  }
}

struct GoodCase {
  const char* what;
  std::string source;
  std::map<int, Word> boxes;
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.what; }

class GoodSource : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodSource, GivesItsWords) {
  const Assembly a = Assemble(GetParam().source);
  EXPECT_EQ(ErrorText(a), "");
  EXPECT_EQ(a.words, Words(GetParam().boxes));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodSource,
    ::testing::Values(
        GoodCase{"an empty source is a hundred boxes of 0", "", {}},
        GoodCase{"only comments and blank lines", "; nothing\n\n   \t\n  ; more\n", {}},
        GoodCase{"mnemonics in either case",
                 "lda #7\nSta 10\nhLt\ndat 3\n",
                 {{0, 3}, {1, 7}, {2, 410}, {3, 0}, {4, 3}}},
        GoodCase{"labels used before and after they are defined",
                 "start: JMP end\nmid: DAT 5\nend: JMP start\n  JMP mid\n",
                 {{0, 702}, {1, 5}, {2, 700}, {3, 701}}},
        GoodCase{"a label alone names the box of the next statement",
                 "DAT 1\nhere:\n\n  OUT here\n",
                 {{0, 1}, {1, 201}}},
        GoodCase{"several labels on one box",
                 "a: b:\nc: INP a\nOUT b\nSTA c\n",
                 {{0, 100}, {1, 200}, {2, 400}}},
        GoodCase{"labels are case-sensitive and may be spelt like mnemonics",
                 "x: DAT 1\nX: DAT 2\nLDA: DAT 3\nOUT x\nOUT X\nOUT LDA\n",
                 {{0, 1}, {1, 2}, {2, 3}, {3, 200}, {4, 201}, {5, 202}}},
        GoodCase{"a label after '#' and after DAT stands for its box",
                 "LDA #table\nDAT table\nADD # table\ntable: DAT -1\n",
                 {{0, 3}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, -1}}},
        GoodCase{"ORG places what follows, forwards and back",
                 "ORG 90\nDAT 7\nLDA #8\nORG 5\nHLT\nRTS\nORG 99\nOUT 99\n",
                 {{90, 7}, {91, 3}, {92, 8}, {5, 0}, {6, 2}, {99, 299}}},
        GoodCase{"a label at box 99", "ORG 99\nend: JMP end\n", {{99, 799}}},
        GoodCase{"LDA # alone takes its value from the DAT after it",
                 "LDA #\nDAT 42\nSUB #\n\n; the value:\nv: DAT v\n",
                 {{0, 3}, {1, 42}, {2, 6}, {3, 3}}},
        GoodCase{"numbers with a sign and leading zeros",
                 "INP 007\nDAT +12\nDAT -0\nDAT -0999\n",
                 {{0, 107}, {1, 12}, {2, 0}, {3, -999}}},
        GoodCase{"no blanks around ':' and '#', tabs and CR LF",
                 "go:INP 5\r\n\tLDA#-5 ;x\r\nBEQ\tgo\r\n",
                 {{0, 105}, {1, 3}, {2, -5}, {3, 1000}}},
        GoodCase{"the last line ended by CR LF, or by CR alone", "INP 5\r\nHLT\r", {{0, 105}}},
        GoodCase{"a byte order mark at the start, and no line end at the end",
                 "\xEF\xBB\xBFstart: JMP start",
                 {{0, 700}}},
        GoodCase{
            "a program that fills box 99", "ORG 97\nLDA #1\nRTS", {{97, 3}, {98, 1}, {99, 2}}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return TestName(info.param.what); });

struct BadCase {
  const char* what;
  std::string source;
  std::string errors;  // as printed for "p.vas"
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.what; }

class BadSource : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSource, ReportsEveryErrorInPlace) {
  SCOPED_TRACE(GetParam().what);
  EXPECT_EQ(ErrorText(Assemble(GetParam().source)), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSource,
    ::testing::Values(
        BadCase{"unknown mnemonic", "  HLT\n  FOO 5\n  hlx\n",
                "p.vas:2:3: error: unknown mnemonic 'FOO'\n"
                "p.vas:3:3: error: unknown mnemonic 'hlx'\n"},
        BadCase{"a label without its colon", "loop LDA 5\n",
                "p.vas:1:1: error: unknown mnemonic 'loop' (a label ends with ':')\n"},
        BadCase{"missing operands", "INP\n lda\nDAT ; none\nORG\n",
                "p.vas:1:1: error: INP needs a box\n"
                "p.vas:2:2: error: LDA needs a box, or '#' and a value\n"
                "p.vas:3:1: error: DAT needs a value\n"
                "p.vas:4:1: error: ORG needs a box number\n"},
        BadCase{"LDA # with no DAT after it", "LDA #\nHLT\nADD #\nORG 50\nSUB #\n",
                "p.vas:1:1: error: LDA # needs a value after '#', or a DAT statement next\n"
                "p.vas:3:1: error: ADD # needs a value after '#', or a DAT statement next\n"
                "p.vas:5:1: error: SUB # needs a value after '#', or a DAT statement next\n"},
        BadCase{"extra operands", "HLT 5x\nRTS 1 2\nINP 5 6\nDAT 1 x\nLDA #1 2\nORG 3 4\n",
                "p.vas:1:5: error: HLT takes no operand\n"
                "p.vas:2:5: error: RTS takes no operand\n"
                "p.vas:3:7: error: extra operand '6'\n"
                "p.vas:4:7: error: extra operand 'x'\n"
                "p.vas:5:8: error: extra operand '2'\n"
                "p.vas:6:7: error: extra operand '4'\n"},
        BadCase{"'#' where it does not belong", "HLT #5\nJMP #3\nDAT #1\nORG #10\nINP 5 #\n# 5\n",
                "p.vas:1:5: error: HLT takes no operand\n"
                "p.vas:2:5: error: JMP takes a box, not '#'\n"
                "p.vas:3:5: error: DAT takes no '#'\n"
                "p.vas:4:5: error: ORG takes no '#'\n"
                "p.vas:5:7: error: unexpected '#'\n"
                "p.vas:6:1: error: unexpected '#'\n"},
        BadCase{"undefined labels, each use", "JMP there\nLDA #there\nDAT There\n",
                "p.vas:1:5: error: undefined label 'there'\n"
                "p.vas:2:6: error: undefined label 'there'\n"
                "p.vas:3:5: error: undefined label 'There'\n"},
        BadCase{"a duplicate label, with the first", "x: HLT\n\n  x: HLT\n",
                "p.vas:3:3: error: duplicate label 'x'\n"
                "p.vas:1:1: note: 'x' was first defined here\n"},
        BadCase{"labels and operands that are neither number nor label",
                "1x: HLT\na-b: HLT\n: HLT\nJMP 5x\nJMP x$\nJMP $\nDAT --1\nDAT +\n",
                "p.vas:1:1: error: invalid label '1x'\n"
                "p.vas:2:1: error: invalid label 'a-b'\n"
                "p.vas:3:1: error: unexpected ':'\n"
                "p.vas:4:5: error: invalid number '5x'\n"
                "p.vas:5:5: error: invalid label 'x$'\n"
                "p.vas:6:5: error: invalid operand '$'\n"
                "p.vas:7:5: error: invalid number '--1'\n"
                "p.vas:8:5: error: invalid number '+'\n"},
        BadCase{"boxes outside 0..99",
                "INP 100\nOUT -1\nJMP 99999999999999999999\nORG 100\nORG x\nx: HLT\n",
                "p.vas:1:5: error: box 100 is outside 0..99\n"
                "p.vas:2:5: error: box -1 is outside 0..99\n"
                "p.vas:3:5: error: box 99999999999999999999 is outside 0..99\n"
                "p.vas:4:5: error: box 100 is outside 0..99\n"
                "p.vas:5:5: error: ORG needs a box number, not a label\n"},
        BadCase{"values outside -999..9999", "LDA #10000\nSUB #-1000\nDAT 12345\nDAT -99999\n",
                "p.vas:1:6: error: value 10000 is outside -999..9999\n"
                "p.vas:2:6: error: value -1000 is outside -999..9999\n"
                "p.vas:3:5: error: value 12345 is outside -999..9999\n"
                "p.vas:4:5: error: value -99999 is outside -999..9999\n"},
        BadCase{"numbers too long for any integer",
                "DAT 4294967296\nJMP 4294967296\nDAT -18446744073709551616\n",
                "p.vas:1:5: error: value 4294967296 is outside -999..9999\n"
                "p.vas:2:5: error: box 4294967296 is outside 0..99\n"
                "p.vas:3:5: error: value -18446744073709551616 is outside -999..9999\n"},
        BadCase{"a program past box 99, reported once", "ORG 98\nHLT\nHLT\nHLT\nHLT\nend:\n",
                "p.vas:4:1: error: the program runs past box 99\n"},
        BadCase{"LDA # in box 99, with no box for its value", "ORG 99\n LDA #1\n",
                "p.vas:2:2: error: the program runs past box 99\n"},
        BadCase{"a label past box 99", "ORG 99\nHLT\nend: JMP end\n",
                "p.vas:3:1: error: label 'end' is past box 99\n"
                "p.vas:3:6: error: the program runs past box 99\n"},
        BadCase{"two statements in one box, with the first",
                "HLT\nLDA #5\nORG 2\nDAT 7\nORG 0\n  LDA #1\n",
                "p.vas:4:1: error: box 2 is already used\n"
                "p.vas:2:1: note: box 2 was first used here\n"
                "p.vas:6:3: error: box 0 is already used\n"
                "p.vas:1:1: note: box 0 was first used here\n"},
        BadCase{"columns count bytes, a tab as one", "\tJMP\tnowhere\n",
                "p.vas:1:6: error: undefined label 'nowhere'\n"},
        BadCase{"control bytes are shown as \\xNN and long text is cut",
                "B\x01X\nDAT abcdefghijklmnopqrstuvwxyz0123456789\n",
                "p.vas:1:1: error: unknown mnemonic 'B\\x01X'\n"
                "p.vas:2:5: error: undefined label 'abcdefghijklmnopqrstuvwxyz012345...'\n"},
        BadCase{"UTF-8 is shown as written, but control characters and broken bytes are not",
                "caf\xC3\xA9\nx\xC2\x9B" "1m\nbad\xC3\n",
                "p.vas:1:1: error: unknown mnemonic 'caf\xC3\xA9'\n"
                "p.vas:2:1: error: unknown mnemonic 'x\\xC2\\x9B1m'\n"
                "p.vas:3:1: error: unknown mnemonic 'bad\\xC3'\n"},
        BadCase{"a long text is cut before a character, never inside it",
                "DAT abcdefghijklmnopqrstuvwxyz01234\xC3\xA9\n",
                "p.vas:1:5: error: invalid label 'abcdefghijklmnopqrstuvwxyz01234...'\n"},
        BadCase{"CR, VT and FF inside a line, but not in a comment",
                "OUT\v5\f\nINP\r5\nHLT ; \r\v\f\r\n",
                "p.vas:1:4: error: unexpected '\\x0B': only blanks and tabs separate the parts "
                "of a line\n"
                "p.vas:1:6: error: unexpected '\\x0C': only blanks and tabs separate the parts "
                "of a line\n"
                "p.vas:2:4: error: unexpected '\\x0D': only blanks and tabs separate the parts "
                "of a line\n"},
        BadCase{"lines ended by CR alone: that alone is told",
                "; adds\r  INP a\r  FOO\r",
                "p.vas:1:7: error: the lines end in CR alone; save the source with LF or CR LF "
                "line ends\n"},
        BadCase{"several errors on one line, by column", "INP 100 x\n",
                "p.vas:1:5: error: box 100 is outside 0..99\n"
                "p.vas:1:9: error: extra operand 'x'\n"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return TestName(info.param.what); });

TEST(Assembler, ErrorsComeInSourceOrderWhicheverPassFindsThem) {
  // Undefined labels are found only after the last line, the rest at once.
  const Assembly a = Assemble("JMP later\nFOO\nJMP never\nHLT 5\n");
  ASSERT_EQ(a.errors.size(), 4u);
  const auto place = [](const SourceError& error) { return std::pair(error.line, error.column); };
  EXPECT_EQ(place(a.errors[0]), std::pair(1, 5));
  EXPECT_EQ(place(a.errors[1]), std::pair(2, 1));
  EXPECT_EQ(place(a.errors[2]), std::pair(3, 5));
  EXPECT_EQ(place(a.errors[3]), std::pair(4, 5));
}

}  // namespace
}  // namespace veldan::testing
