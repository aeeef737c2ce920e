// The throttle's readings of the clock: how many calls share one, and where an interval
// starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/throttle.h"

namespace veldan::testing {
namespace {

// With an interval of 0 every reading of the clock lets the call through, so the calls
// let through are the readings: "." for a call held back, "+" for one let through.
std::string Readings(Throttle throttle, int calls) {
  std::string seen;
  for (int k = 0; k < calls; ++k) seen += throttle.Due() ? '+' : '.';
  return seen;
}

TEST(Throttle, ReadsTheClockOnceInSoManyCalls) {
  EXPECT_EQ(Readings(Throttle(0, 1), 3), "+++");
  EXPECT_EQ(Readings(Throttle(0, 3), 9), "..+..+..+");
  EXPECT_EQ(Readings(Throttle(0, 0), 3), "+++") << "0 counts as 1";
  const std::string every64 = std::string(63, '.') + "+";
  EXPECT_EQ(Readings(Throttle(0), 128), every64 + every64) << "64 unless told";
}

TEST(Throttle, LetsNothingThroughWithinTheInterval) {
  Throttle throttle(3'600'000'000'000, 1);  // an hour
  throttle.Restart();
  EXPECT_EQ(Readings(throttle, 100), std::string(100, '.'));
}

TEST(Throttle, LetsThroughSoonerAtAReadingOnlyWhenAsked) {
  Throttle throttle(3'600'000'000'000, 3);
  throttle.Restart();
  int asked = 0;
  bool sooner = false;
  std::string seen;
  for (int k = 0; k < 9; ++k) {
    sooner = k >= 4;
    seen += throttle.Due([&] { ++asked; return sooner; }) ? '+' : '.';
  }
  EXPECT_EQ(seen, ".....+..+");
  EXPECT_EQ(asked, 3) << "asked only at the readings of the clock";
}

TEST(Throttle, StartsANewIntervalWhenOneHasPassedAndNotSooner) {
  // Half the clock's reading now: an interval that has passed since the clock's zero, where
  // a throttle never restarted counts from, and that cannot pass again within this test.
  const std::int64_t half_of_now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::steady_clock::now().time_since_epoch()).count() / 2;
  EXPECT_EQ(Readings(Throttle(half_of_now, 1), 3), "+..");

  Throttle passed(half_of_now, 1);
  std::string seen;
  for (bool sooner : {true, false, true, false}) {
    seen += passed.Due([&] { return sooner; }) ? '+' : '.';
  }
  // Let through sooner, the new interval goes on all the same.
  EXPECT_EQ(seen, "+.+.");
}

}  // namespace
}  // namespace veldan::testing
