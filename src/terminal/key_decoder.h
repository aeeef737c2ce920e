// Turns what the terminal sends into key texts, and decides what an ESC means.
//
// ncurses in keypad mode hands over the escape sequences that the terminal's terminfo
// entry knows as KEY_* codes, and everything else byte by byte, an ESC first. An ESC is
// the Esc key only when it comes alone; followed at once by more, it begins one key:
//
//   what came                                   key
//   ESC, then nothing within the escape delay   Esc
//   ESC x, ESC and a key ncurses decoded        Alt (kAltScan), whatever x is
//   ESC ESC ... x, ESC ESC ... alone            Alt: one key for the whole run
//   ESC [ parameters final                      the sequence, dropped as one extended key
//   ESC [ [ x   (the Linux console's F1..F5)    likewise (kOtherScan)
//   ESC O x     (SS3)                           likewise
//   ESC [ or ESC O, then nothing more           Alt (Alt+[, Alt+O)
//   a sequence cut short by the escape delay    dropped, as one extended key
//
// In a CSI sequence, parameter and intermediate bytes (0x20..0x3F) go on and a final
// byte (0x40..0x7E) ends it. Anything else ends it too and is dropped with it, but for
// an ESC, which begins the next key. Results that are no key (KEY_RESIZE and the like)
// are passed over wherever they come.
#pragma once

#include "base/keys.h"

namespace veldan {

class KeyDecoder {
 public:
  // Takes one wgetch() result other than ERR: a byte (0..255) or a KEY_* code. Returns
  // the key it completes, or "" when it completes none (it begins or continues an
  // escape sequence, or is no key).
  Key Feed(int code);

  // Whether an ESC has begun a key that is not complete yet. Then the caller waits up to
  // the escape delay for more, and calls Quiet() when nothing comes.
  bool Pending() const { return state_ != State::kGround; }

  // Nothing more came within the escape delay: returns the key begun, complete as it
  // stands ("" when none was begun).
  Key Quiet();

  // Forgets a key begun (the keys typed ahead are being dropped).
  void Reset() { state_ = State::kGround; }

 private:
  enum class State {
    kGround,       // between keys
    kEscape,       // after one ESC
    kEscapeRun,    // after two or more ESCs
    kCsiStart,     // after ESC [
    kCsi,          // within the parameters of ESC [
    kLinuxFunction,  // after ESC [ [: one byte ends the sequence
    kSs3,          // after ESC O: one byte ends the sequence
  };

  // Ends the key begun: the sequence key, and an ESC begins the next.
  Key EndSequence(int code);

  State state_ = State::kGround;
};

}  // namespace veldan
