// Lets something happen at most once an interval of wall time: a terminal's frames, a
// page's turns. Cheap to ask after every step of a run.
#pragma once

#include <cstdint>

namespace veldan {

// Lets something through at most once an interval, and reads the clock only once in
// kStride calls, so that asking costs next to nothing when asked after every step.
class Throttle {
 public:
  explicit Throttle(std::int64_t interval_ns) : interval_ns_(interval_ns) {}
  bool Due() {
    if (++calls_ % kStride != 0) return false;
    return Elapsed();
  }
  // Starts a new interval now.
  void Restart();

 private:
  static constexpr unsigned kStride = 64;
  bool Elapsed();
  std::int64_t interval_ns_;
  std::int64_t last_ns_ = 0;
  unsigned calls_ = 0;
};

}  // namespace veldan
