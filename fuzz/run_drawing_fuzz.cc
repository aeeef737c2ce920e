// Fuzz target: random programs and key streams through the simulator twice, once drawing
// every change at once and once drawing as the program draws runs (deferred while it
// can). Every frame a terminal could show, the end and the final machine must be the
// same (tests/support/differential.h).
//
// The bytes of an input:
//
//   byte 0        bits 0..2: the poll stride, one of kStrides; bit 3: words outside
//                 -999..9999 may occur (their runs are drawn change by change)
//   byte 1        n, the number of program words (taken modulo 101)
//   n x 2 bytes   the words of boxes 00.. (Word below)
//   the rest      keys (KeyOf below)
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_check.h"
#include "support/differential.h"

namespace {

using veldan::Key;
using veldan::testing::Drive;
using veldan::testing::DriveKey;

constexpr unsigned kStrides[] = {1, 2, 3, 5, 7, 16, 64, 256};
// Steps that the runs of one input may take in all.
constexpr int kStepBudget = 4096;

// Mostly instructions, as a program has them: short codes, box instructions, data.
veldan::Word WordOf(std::uint8_t low, std::uint8_t high, bool wide) {
  const unsigned r = low | high << 8;
  switch (r % 16) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 4: return 6;
    case 13:
    case 14: return static_cast<veldan::Word>(static_cast<int>((r >> 4) % 10999) - 999);
    case 15:
      if (wide) return static_cast<veldan::Word>(static_cast<std::int16_t>(r));
      return static_cast<veldan::Word>((r >> 4) % 100);
    default: return static_cast<veldan::Word>(100 * (1 + (r >> 4) % 13) + (r >> 8) % 100);
  }
}

// The keys a byte stands for. Load and Save are left out: they are no runs.
const Key kKeys[] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-",
    veldan::CharKey(veldan::kEnterCode), veldan::CharKey(veldan::kBackspaceCode),
    veldan::ExtendedKey(veldan::kScanLeft), veldan::ExtendedKey(veldan::kScanRight),
    veldan::ExtendedKey(veldan::kScanUp), veldan::ExtendedKey(veldan::kScanDown),
    veldan::ExtendedKey(veldan::kScanHome), veldan::ExtendedKey(veldan::kScanEnd),
    "R", "r", "C", "O", "Z", "x", "R", "C", "O"};

}  // namespace

//   0xF0..0xFE    the next key stays hidden from (b - 0xEF) x 16 polls (bounded by
//                 kStepBudget in steps)
//   0xFF          Ctrl+C
//   0xEF          Esc
//   other b       kKeys[b modulo their number]
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Drive drive;
  drive.poll_stride = kStrides[data[0] & 7];
  const bool wide = data[0] & 8;
  drive.step_budget = kStepBudget;
  const int most_polls = kStepBudget / static_cast<int>(drive.poll_stride) + 1;
  std::size_t i = 2;
  const std::size_t words = data[1] % 101;
  for (std::size_t k = 0; k < words && i + 1 < size; ++k, i += 2) {
    drive.program[k] = WordOf(data[i], data[i + 1], wide);
  }
  int hidden = 0;
  for (; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b >= 0xF0 && b <= 0xFE) {
      hidden = std::min(most_polls, (b - 0xEF) * 16);
      continue;
    }
    DriveKey key;
    if (b == 0xFF) {
      key.brk = true;
    } else if (b == 0xEF) {
      key.key = veldan::CharKey(veldan::kEscCode);
    } else {
      key.key = kKeys[b % std::size(kKeys)];
    }
    key.hidden_polls = hidden;
    hidden = 0;
    drive.keys.push_back(std::move(key));
  }

  using veldan::RunDrawing;
  using veldan::testing::Compare;
  using veldan::testing::Play;
  const std::string difference = Compare(Play(drive, RunDrawing::kWriteThrough, false),
                                         Play(drive, RunDrawing::kAuto, false));
  if (!difference.empty()) {
    // Again, keeping the frames, to show the first that differs.
    std::fprintf(stderr, "%s\n",
                 Compare(Play(drive, RunDrawing::kWriteThrough, true),
                         Play(drive, RunDrawing::kAuto, true))
                     .c_str());
    FuzzCheckFailed("the drawn run differs from drawing each change at once");
  }
  return 0;
}
