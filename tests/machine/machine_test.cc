// The machine's own rules: decoding a word, and folding a value into the ring.
#include "machine/machine.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(Decode, SplitsShortCodesFromBoxInstructions) {
  struct Case {
    int word;
    int opcode, operand;  // kHalt (0) and 0 for a word that is no instruction
  };
  const Case cases[] = {
      {0, 0, 0},      {-1, 0, 0},     {-999, 0, 0},   {1, 0, 0},       {2, -2, 0},
      {3, -3, 0},     {4, 0, 0},      {5, -5, 0},     {6, -6, 0},      {7, 0, 0},
      {50, 0, 0},     {99, 0, 0},     {100, 1, 0},    {199, 1, 99},    {200, 2, 0},
      {305, 3, 5},    {442, 4, 42},   {517, 5, 17},   {623, 6, 23},    {700, 7, 0},
      {850, 8, 50},   {901, 9, 1},    {1010, 10, 10}, {1111, 11, 11},  {1212, 12, 12},
      {1313, 13, 13}, {1399, 13, 99}, {1400, 0, 0},   {9999, 0, 0},    {32767, 0, 0},
      {-32768, 0, 0},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.word);
    EXPECT_EQ(d.opcode, c.opcode) << c.word;
    EXPECT_EQ(d.operand, c.operand) << c.word;
  }
}

TEST(WrapWord, FoldsIntoTheRingOfValues) {
  struct Case {
    int in, out;
  };
  const Case cases[] = {{10000, -999}, {-1000, 9999}, {9999, 9999},   {-999, -999},    {0, 0},
                        {19998, 8999}, {-1998, 9001}, {32767, 21768}, {-32768, -21769}};
  for (const Case& c : cases) EXPECT_EQ(WrapWord(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace veldan::testing
