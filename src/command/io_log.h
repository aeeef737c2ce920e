// What a program read (INP) and wrote (OUT), in order, for a host that lists every number
// and not only the last one the output field shows (the page's transcript). It keeps the
// newest kKept numbers and counts all of them, so that a long run costs no more memory
// than a short one.
#pragma once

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
    total_ = 0;
    ++series_;
  }

  // How many numbers the series holds, kept or not.
  std::uint64_t total() const { return total_; }
  // Counts the series: a host that has shown part of one can tell a new one.
  std::uint64_t series() const { return series_; }
  // REQUIRES: total() - kKept <= i < total(). The i-th number of the series, from 0.
  const Entry& at(std::uint64_t i) const { return ring_[i % kKept]; }

 private:
  void Add(Entry entry) { ring_[total_++ % kKept] = entry; }

  std::array<Entry, kKept> ring_{};
  std::uint64_t total_ = 0;
  std::uint64_t series_ = 0;
};

}  // namespace veldan
