// Keys as the simulator sees them, whatever sent them (a terminal, a page, a script): the
// key text, the character codes it acts on, and every PC keyboard scan code that any
// platform's key map gives. Platforms map their keys here and nowhere else.
#pragma once

#include <string>

namespace veldan {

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

// Scan codes of extended keys the program ignores. Each still ends a number being typed
// and stops a run, as any key does.
inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanKeypadCentre = 76;  // the keypad's 5 without Num Lock (Clear)
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
// Every Alt key: 56 is the scan code of the Alt key itself. Terminals send Alt plus a key
// as ESC followed by that key, so such a key is told apart from Esc only by what follows.
inline constexpr int kAltScan = 56;
// Keys a PC keyboard does not have: a sequence a terminal's entry does not know (a
// function key it lacks, a key with modifiers), a character no ASCII key gives (é, €).
inline constexpr int kOtherScan = 0;

inline Key CharKey(char c) { return Key(1, c); }
inline Key ExtendedKey(int scan) { return Key{'\0', static_cast<char>(scan)}; }
inline bool IsEnter(const Key& key) { return key.size() == 1 && key[0] == kEnterCode; }

}  // namespace veldan
