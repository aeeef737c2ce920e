#include "terminal/key_decoder.h"

#include "terminal/terminal_map.h"  // last: it brings in <curses.h>

namespace veldan {

namespace {

constexpr int kEsc = 27;

Key AltKey() { return ExtendedKey(kAltScan); }
Key SequenceKey() { return ExtendedKey(kOtherScan); }

// Parameter and intermediate bytes of a CSI sequence: digits, ";", "?", blanks and the like.
bool ContinuesSequence(int code) { return code >= 0x20 && code <= 0x3F; }

}  // namespace

Key KeyDecoder::Feed(int code) {
  Key key = KeyFromCurses(code);
  if (key.empty()) return "";  // no key: passed over, whatever the state
  switch (state_) {
    case State::kGround:
      if (code != kEsc) return key;
      state_ = State::kEscape;
      return "";
    case State::kEscape:
    case State::kEscapeRun:
      if (code == kEsc) {
        state_ = State::kEscapeRun;
      } else if (code == '[') {
        state_ = State::kCsiStart;
      } else if (code == 'O') {
        state_ = State::kSs3;
      } else {
        state_ = State::kGround;
        return AltKey();
      }
      return "";
    case State::kCsiStart:
      if (code == '[') {
        state_ = State::kLinuxFunction;
        return "";
      }
      [[fallthrough]];
    case State::kCsi:
      if (ContinuesSequence(code)) {
        state_ = State::kCsi;
        return "";
      }
      return EndSequence(code);
    case State::kLinuxFunction:
    case State::kSs3:
      return EndSequence(code);
  }
  return "";
}

Key KeyDecoder::EndSequence(int code) {
  state_ = code == kEsc ? State::kEscape : State::kGround;
  return SequenceKey();
}

Key KeyDecoder::Quiet() {
  State state = state_;
  state_ = State::kGround;
  switch (state) {
    case State::kGround:
      return "";
    case State::kEscape:
      return CharKey(kEscCode);
    case State::kEscapeRun:
    case State::kCsiStart:
    case State::kSs3:
      return AltKey();
    case State::kCsi:
    case State::kLinuxFunction:
      return SequenceKey();
  }
  return "";
}

}  // namespace veldan
