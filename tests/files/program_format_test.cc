// The program file's bytes: the names, what Save writes, and how the reader of Load
// cuts a file into numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "files/program_format.h"

namespace veldan::testing {
namespace {

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(ProgramFileName, IsTheBareNumberAndObj) {
  EXPECT_EQ(ProgramFileName(1), "1.OBJ");
  EXPECT_EQ(ProgramFileName(12), "12.OBJ");
  EXPECT_EQ(ProgramFileName(9999), "9999.OBJ");
}

TEST(ProgramText, AResetMachineIsAHundredLinesOfZero) {
  std::string text = ProgramText(ProgramWords{});
  EXPECT_EQ(text.size(), 600u);
  EXPECT_EQ(text, Lines("   0\r\n", 100));
}

TEST(ProgramText, RightAlignsEachBoxInFourCharacters) {
  ProgramWords words{};
  words[0] = -999;
  words[1] = 9999;
  words[2] = 7;
  words[3] = -5;
  words[99] = 901;
  EXPECT_EQ(ProgramText(words),
            "-999\r\n9999\r\n   7\r\n  -5\r\n" + Lines("   0\r\n", 95) + " 901\r\n");
}

TEST(ProgramText, WritesAValueOutsideTheRingWhole) {
  ProgramWords words{};
  words[5] = 10000;
  words[6] = -1000;
  words[7] = -32768;
  EXPECT_EQ(ProgramText(words), Lines("   0\r\n", 5) + "%10000\r\n%-1000\r\n%-32768\r\n" +
                                    Lines("   0\r\n", 92));
}

// A file for the reader, and what it should give: the boxes not named hold 0.
struct ReadCase {
  const char* what;
  std::string file;
  FileError error;
  std::map<int, Word> boxes;
};

std::map<int, Word> Counting(int first_box, int count) {
  std::map<int, Word> boxes;
  for (int i = 0; i < count; ++i) boxes[first_box + i] = static_cast<Word>(i + 1);
  return boxes;
}

std::string CountingLines(int from, int to) {
  std::string text;
  for (int v = from; v <= to; ++v) text += std::to_string(v) + "\r\n";
  return text;
}

const std::string kZeros99 = Lines("   0\r\n", 99);
const std::string kZeros96 = Lines("   0\r\n", 96);

TEST(ReadProgram, ReadsWhatSaveWritesAndWhatAHandMayWrite) {
  const ReadCase cases[] = {
      {"as Save writes it", " 901\r\n  -5\r\n" + Lines("   0\r\n", 97) + "   7\r\n",
       FileError::kNone, {{0, 901}, {1, -5}, {99, 7}}},
      {"commas and blanks", "1,2 3\r\n4\r\n" + kZeros96, FileError::kNone,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"blanks before a comma", "1 , 2  \r\n3\r\n" + kZeros96 + "0", FileError::kNone,
       {{0, 1}, {1, 2}, {2, 3}}},
      {"an empty field between commas", "5,,6\r\n" + kZeros96 + "0", FileError::kNone,
       {{0, 5}, {2, 6}}},
      {"an empty line is a 0 and the 100th number is not read",
       CountingLines(1, 10) + "\r\n" + CountingLines(11, 100), FileError::kNone,
       [] {
         auto boxes = Counting(0, 10);
         for (auto [k, v] : Counting(11, 89)) boxes[k] = static_cast<Word>(v + 10);
         return boxes;
       }()},
      {"lines ended by LF alone", Lines("   0\n", 99) + "  42\n", FileError::kNone,
       {{99, 42}}},
      {"a CR after a lone LF is dropped", "7\n\r8,9\r\n" + Lines("0\r\n", 98),
       FileError::kNone, {{0, 7}, {1, 9}}},
      {"no line end after the last number", kZeros99 + "  -3", FileError::kNone,
       {{99, -3}}},
      {"letters and a lone %", "abc\r\n%\r\n12abc\r\n" + Lines("0\r\n", 97),
       FileError::kNone, {{2, 12}}},
      {"fractions round a half away from zero", "2.5\r\n-2.5\r\n2.49\r\n.5\r\n" + kZeros96,
       FileError::kNone, {{0, 3}, {1, -3}, {2, 2}, {3, 1}}},
      {"exponents", "1e3\r\n15E-1\r\n" + Lines("0\r\n", 98), FileError::kNone,
       {{0, 1000}, {1, 2}}},
      {"&H and &O", "&H1F,&h10,&O17,&17\r\n" + kZeros96, FileError::kNone,
       {{0, 31}, {1, 16}, {2, 15}, {3, 15}}},
      {"NUL bytes are dropped", std::string("1\0" "2\r\n\0" "3\r\n", 9) + Lines("0\r\n", 98),
       FileError::kNone, {{0, 12}, {1, 3}}},
      {"a file of NULs is one empty field", std::string(10, '\0'), FileError::kPastEnd, {}},
      {"byte 26 ends the file", kZeros99 + "\x1a" "5\r\n", FileError::kPastEnd, {}},
      {"byte 26 after the 100th number", kZeros99 + "5\r\n\x1a", FileError::kNone,
       {{99, 5}}},
      {"numbers after the 100th", kZeros99 + "5\r\n6\r\nnot a number\r\n", FileError::kNone,
       {{99, 5}}},
      {"values outside -999..9999 come back whole",
       "%10000\r\n%-1000\r\n%32767\r\n%-32768\r\n40000e-1\r\n" + Lines("0\r\n", 95),
       FileError::kNone, {{0, 10000}, {1, -1000}, {2, 32767}, {3, -32768}, {4, 4000}}},
      {"the file ends early", "5\r", FileError::kPastEnd, {}},
      {"blanks only after the 99th", kZeros99 + "     ", FileError::kPastEnd, {}},
      {"a number too large", "1\r\n40000\r\n" + Lines("0\r\n", 98), FileError::kOverflow, {}},
      {"a number too large after a %", kZeros99 + "%40000\r\n", FileError::kOverflow, {}},
  };
  for (const ReadCase& c : cases) {
    ProgramWords words;
    words.fill(-7);
    ASSERT_EQ(ReadProgram(c.file, words), c.error) << c.what;
    for (int k = 0; k < kBoxCount; ++k) {
      Word expected = -7;  // a failed read leaves the words as they were
      if (c.error == FileError::kNone) expected = c.boxes.contains(k) ? c.boxes.at(k) : 0;
      EXPECT_EQ(words[static_cast<std::size_t>(k)], expected) << c.what << ", box " << k;
    }
  }
}

TEST(ReadProgram, GivesBackEveryValueThatSaveWrites) {
  ProgramWords words{};
  const Word samples[] = {0, 1, -1, 7, -999, 9999, 10000, -1000, 32767, -32768, 12345, -4321};
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = samples[k % std::size(samples)];
  }
  ProgramWords back{};
  ASSERT_EQ(ReadProgram(ProgramText(words), back), FileError::kNone);
  EXPECT_EQ(back, words);
}

}  // namespace
}  // namespace veldan::testing
