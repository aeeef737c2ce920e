// The small vocabulary every part of VELDAN shares: machine words, the TRUE/FALSE
// answers of operations that can refuse, field numbers and key texts.
#pragma once

#include <cstdint>
#include <string>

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

// A key as the console reports it: "" for none, one character for an ordinary key,
// or NUL followed by the scan code for an extended key.
using Key = std::string;

inline constexpr char kEnterCode = 13;
inline constexpr char kBackspaceCode = 8;
inline constexpr char kEscCode = 27;

// Scan codes of the extended keys the program acts on.
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;

inline Key CharKey(char c) { return Key(1, c); }
inline Key ExtendedKey(int scan) { return Key{'\0', static_cast<char>(scan)}; }
inline bool IsEnter(const Key& key) { return key.size() == 1 && key[0] == kEnterCode; }

}  // namespace veldan
