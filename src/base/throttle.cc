#include "base/throttle.h"

#include <time.h>

namespace veldan {

namespace {

std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

void Throttle::Restart() { last_ns_ = NowNs(); }

bool Throttle::Elapsed() {
  std::int64_t now = NowNs();
  if (now - last_ns_ < interval_ns_) return false;
  last_ns_ = now;
  return true;
}

}  // namespace veldan
