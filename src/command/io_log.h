// What a program read (INP) and wrote (OUT), in order, for a host that lists every number
// and not only the last one the output field shows (the page's transcript). It keeps the
// newest kKept numbers and counts all of them, so that a long run costs no more memory
// than a short one.
//
// The numbers count in two ways: within the series that the last Clear started (total(),
// at(i), what a host shows), and all along (count(), what Step back goes back to): a
// step taken back takes its numbers off the end (TruncateTo), and the steps done again
// put them back.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/types.h"

namespace veldan {

class IoLog {
 public:
  static constexpr std::uint64_t kKept = 1000;

  struct Entry {
    Word value = 0;
    bool output = false;  // OUT; INP when false
  };

  void Read(Word v) { Add({v, false}); }
  void Wrote(Word v) { Add({v, true}); }

  // Forgets every number and starts a new series (a Run does).
  void Clear() {
    start_ = count_;
    ++series_;
  }

  // How many numbers the series holds, kept or not.
  std::uint64_t total() const { return count_ - start_; }
  // Counts the series: a host that has shown part of one can tell a new one.
  std::uint64_t series() const { return series_; }
  // The first number of the series that is still kept: total() - kKept or more, and more
  // once steps have been taken back over numbers that had pushed older ones out.
  std::uint64_t first() const { return std::max(held_from_, start_) - start_; }
  // REQUIRES: first() <= i < total(). The i-th number of the series, from 0.
  const Entry& at(std::uint64_t i) const { return ring_[(start_ + i) % kKept]; }

  // Every number ever noted, those taken back not counted.
  std::uint64_t count() const { return count_; }
  // Takes back the numbers after the first `count` ever noted (a series that started
  // after them ends up empty).
  void TruncateTo(std::uint64_t count) {
    if (count >= count_) return;
    count_ = count;
    start_ = std::min(start_, count_);
    held_from_ = std::min(held_from_, count_);
  }

 private:
  void Add(Entry entry) {
    ring_[count_++ % kKept] = entry;
    if (count_ > kKept) held_from_ = std::max(held_from_, count_ - kKept);
  }

  std::array<Entry, kKept> ring_{};
  std::uint64_t count_ = 0;      // numbers noted, all along
  std::uint64_t start_ = 0;      // where the series starts, in that count
  std::uint64_t held_from_ = 0;  // the oldest number the ring still holds, likewise
  std::uint64_t series_ = 0;
};

}  // namespace veldan
