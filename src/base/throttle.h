// Lets something happen at most once an interval of wall time: a terminal's frames, a
// page's turns. Cheap to ask after every step of a run.
#pragma once

#include <cstdint>

namespace veldan {

// Lets something through at most once an interval, and reads the clock only once in
// `calls_per_reading` calls (64 unless told), so that asking costs next to nothing when
// asked after every step.
class Throttle {
 public:
  explicit Throttle(std::int64_t interval_ns, unsigned calls_per_reading = 64)
      : interval_ns_(interval_ns),
        calls_per_reading_(calls_per_reading > 0 ? calls_per_reading : 1),
        calls_left_(calls_per_reading_) {}
  bool Due() {
    return Due([] { return false; });
  }
  // The same, and also let through at a reading when `sooner()` is true: something
  // that should not wait for the end of the interval, asked no more often than the
  // clock is read. The interval goes on from where it began.
  template <class Sooner>
  bool Due(Sooner&& sooner) {
    if (--calls_left_ != 0) return false;
    calls_left_ = calls_per_reading_;
    return Elapsed() || sooner();
  }
  // Starts a new interval now.
  void Restart();

 private:
  bool Elapsed();
  std::int64_t interval_ns_;
  unsigned calls_per_reading_;
  unsigned calls_left_;
  std::int64_t last_ns_ = 0;
};

}  // namespace veldan
