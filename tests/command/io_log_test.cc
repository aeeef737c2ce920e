// The log of a program's inputs and outputs: the newest numbers of a long series, in
// order, and the count of all of them.
#include "command/io_log.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(IoLog, KeepsTheNewestNumbersOfALongSeriesInOrderAndCountsThemAll) {
  IoLog log;
  const std::uint64_t count = 2 * IoLog::kKept + 7;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (k % 3 == 0) {
      log.Read(static_cast<Word>(k));
    } else {
      log.Wrote(static_cast<Word>(k));
    }
  }
  EXPECT_EQ(log.total(), count);
  for (std::uint64_t i = count - IoLog::kKept; i < count; ++i) {
    EXPECT_EQ(log.at(i).value, static_cast<Word>(i)) << i;
    EXPECT_EQ(log.at(i).output, i % 3 != 0) << i;
  }

  const std::uint64_t series = log.series();
  log.Clear();
  EXPECT_EQ(log.total(), 0u);
  EXPECT_EQ(log.series(), series + 1);
  log.Wrote(-5);
  EXPECT_EQ(log.total(), 1u);
  EXPECT_EQ(log.at(0).value, -5);
  EXPECT_TRUE(log.at(0).output);
}

}  // namespace
}  // namespace veldan::testing
