// The disassembler: the listing of a program, its refusals, and listings that assemble
// back to the words they came from.
#include "assembler/disassembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "assembler/assembler.h"
#include "files/program_format.h"

namespace veldan::testing {
namespace {

TEST(Disassembler, ListsEachBoxWithItsWord) {
  ProgramWords words{};
  const std::pair<int, Word> boxes[] = {{0, 110}, {1, 3},     {2, 5},  {3, 2},    {4, 1},
                                        {5, -5},  {6, 1400},  {7, 99}, {8, 1399}, {20, 6},
                                        {21, 0},  {22, 9999}, {99, 5}};
  for (auto [box, word] : boxes) words[static_cast<std::size_t>(box)] = word;
  const Disassembly d = Disassemble(words);
  EXPECT_TRUE(d.errors.empty());
  EXPECT_EQ(d.listing,
            "        INP 10      ; 00   110\n"
            "        LDA #       ; 01     3\n"
            "        DAT 5       ; 02     5\n"
            "        RTS         ; 03     2\n"
            "        DAT 1       ; 04     1\n"
            "        DAT -5      ; 05    -5\n"
            "        DAT 1400    ; 06  1400\n"
            "        DAT 99      ; 07    99\n"
            "        DEC 99      ; 08  1399\n"
            "        HLT         ; 09     0\n"
            "        ORG 20      ; 10 to 19 hold 0\n"
            "        SUB #       ; 20     6\n"
            "        DAT 0       ; 21     0\n"
            "        DAT 9999    ; 22  9999\n"
            "        HLT         ; 23     0\n"
            "        ORG 99      ; 24 to 98 hold 0\n"
            "        DAT 5       ; 99     5\n");
}

TEST(Disassembler, AnEmptyProgramIsOneHaltAndAComment) {
  EXPECT_EQ(Disassemble(ProgramWords{}).listing,
            "        HLT         ; 00     0\n"
            "                    ; 01 to 99 hold 0\n");
}

TEST(Disassembler, LeavesOutZerosOnlyWhenEnoughFollowAZero) {
  auto listing_lines = [](int zeros) {
    ProgramWords words{};
    for (std::size_t k = static_cast<std::size_t>(zeros); k < words.size(); ++k) words[k] = 7;
    const std::string listing = Disassemble(words).listing;
    return std::count(listing.begin(), listing.end(), '\n');
  };
  // kListedZeroRun zeros in all: each is listed, then the 90 or so boxes of 7.
  EXPECT_EQ(listing_lines(kListedZeroRun), 100);
  // One more: the first zero, one comment with an ORG, and the boxes of 7.
  EXPECT_EQ(listing_lines(kListedZeroRun + 1), 2 + 100 - (kListedZeroRun + 1));
}

TEST(Disassembler, RefusesValuesNoStatementCanWrite) {
  ProgramWords words{};
  words[5] = 10000;
  words[17] = -1000;
  words[99] = -32768;
  const Disassembly d = Disassemble(words);
  EXPECT_EQ(d.listing, "");
  EXPECT_EQ(d.errors, (std::vector<Diagnostic>{{0, 0, "box 5 holds 10000, outside -999..9999"},
                                               {0, 0, "box 17 holds -1000, outside -999..9999"},
                                               {0, 0, "box 99 holds -32768, outside -999..9999"}}));
}

// Asserts that the listing of `words` assembles back to them.
void ExpectRoundTrip(const ProgramWords& words) {
  const Disassembly d = Disassemble(words);
  ASSERT_TRUE(d.errors.empty());
  const Assembly a = Assemble(d.listing);
  ASSERT_TRUE(a.errors.empty()) << SourceErrorText("listing", a.errors[0]) << d.listing;
  ASSERT_EQ(a.words, words) << d.listing;
}

TEST(Disassembler, ListingsOfChosenProgramsAssembleBack) {
  const Word fills[] = {0, 2, 3, 5, 6, -999, 9999, 1399};
  for (Word fill : fills) {
    SCOPED_TRACE(fill);
    ProgramWords words;
    words.fill(fill);
    ExpectRoundTrip(words);
    words[0] = 0;  // a "#" instruction's value is the first box of a run
    words[98] = 3;
    ExpectRoundTrip(words);
  }
}

// Random programs of the ring's values, rich in instructions, "#" codes and runs of 0.
TEST(Disassembler, ListingsOfRandomProgramsAssembleBack) {
  std::mt19937 random(14);
  auto pick = [&](int least, int greatest) {
    return std::uniform_int_distribution<int>(least, greatest)(random);
  };
  const int short_codes[] = {2, 3, 5, 6};
  for (int n = 0; n < 1000; ++n) {
    const int zero_percent = pick(0, 2) * 45;  // 0, 45 or 90
    ProgramWords words{};
    for (Word& word : words) {
      const int kind = pick(0, 99);
      if (kind < zero_percent) {
        word = 0;
      } else if (kind % 3 == 0) {
        word = static_cast<Word>(short_codes[pick(0, 3)]);
      } else if (kind % 3 == 1) {
        word = static_cast<Word>(pick(100, 1399));
      } else {
        word = static_cast<Word>(pick(-999, 9999));
      }
    }
    SCOPED_TRACE(n);
    ExpectRoundTrip(words);
    if (HasFatalFailure()) return;
  }
}

TEST(Disassembler, AHandWrittenFileListsAsSaveWouldWriteIt) {
  // Ten numbers a line, apart by commas and blanks.
  std::string file;
  ProgramWords expected{};
  for (int k = 0; k < 100; ++k) {
    expected[static_cast<std::size_t>(k)] = static_cast<Word>((k * 137) % 1500 - 100);
    file += std::to_string(expected[static_cast<std::size_t>(k)]);
    file += k % 10 == 9 ? "\r\n" : (k % 2 == 0 ? "," : " ");
  }
  ProgramWords words{};
  ASSERT_EQ(ReadProgram(file, words), FileError::kNone);
  ASSERT_EQ(words, expected);
  const Assembly a = Assemble(Disassemble(words).listing);
  ASSERT_TRUE(a.errors.empty());
  EXPECT_EQ(ProgramText(a.words), ProgramText(expected));
  EXPECT_NE(ProgramText(a.words), file);
}

TEST(Disassembler, EachBoxAsTheListingWritesIt) {
  ProgramWords words{};
  words[0] = 110;   // INP 10
  words[1] = 3;     // LDA #, its value in box 02
  words[2] = 5;
  words[3] = 1400;  // no instruction
  words[99] = 6;    // SUB # with no box after it
  const std::vector<std::string> statements = ListedStatements(words);
  ASSERT_EQ(statements.size(), 100u);
  EXPECT_EQ(statements[0], "INP 10");
  EXPECT_EQ(statements[1], "LDA #");
  EXPECT_EQ(statements[2], "DAT 5");
  EXPECT_EQ(statements[3], "DAT 1400");
  EXPECT_EQ(statements[4], "HLT");
  EXPECT_EQ(statements[99], "DAT 6");
}

TEST(Disassembler, AnInstructionOnOneLine) {
  const std::pair<std::pair<Word, Word>, const char*> cases[] = {
      {{522, 0}, "ADD 22"}, {{3, 5}, "LDA #5"}, {{6, -12}, "SUB #-12"}, {{0, 9}, "HLT"},
      {{2, 0}, "RTS"},      {{1400, 0}, "DAT 1400"}, {{-5, 0}, "DAT -5"}, {{1007, 0}, "BEQ 07"},
  };
  for (const auto& [words, text] : cases) EXPECT_EQ(InstructionText(words.first, words.second), text);
}

}  // namespace
}  // namespace veldan::testing
