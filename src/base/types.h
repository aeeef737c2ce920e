// The small vocabulary every part of VELDAN shares: machine words, the TRUE/FALSE
// answers of operations that can refuse, and field numbers (keys: base/keys.h).
#pragma once

#include <cstdint>

namespace veldan {

// A box or register value. The machine's own arithmetic keeps it within -999..9999;
// program files may bring in any 16-bit value.
using Word = std::int16_t;

// Answers of operations that can refuse. Callers compare against TRUE exactly.
inline constexpr int TRUE = -1;
inline constexpr int FALSE = 0;

// Field numbers: 0..99 are the boxes; these five are the fields of row 23.
inline constexpr int InputField = 101;
inline constexpr int OutputField = 103;
inline constexpr int PCField = 105;
inline constexpr int ACField = 107;
inline constexpr int SPField = 109;

}  // namespace veldan
