// The console: what every other part of VELDAN writes to and reads keys from. Writes go
// into the screen model; a Presenter copies the model to a real terminal and a
// KeySource supplies keys, so the same program runs on ncurses or headless in tests.
#pragma once

#include <chrono>
#include <string_view>

#include "base/keys.h"
#include "base/types.h"
#include "screen/screen.h"

namespace veldan {

struct Colours {
  int foreground;
  int background;
  bool operator==(const Colours&) const = default;
};
inline constexpr Colours NormalColours{7, 0};   // light grey on black
inline constexpr Colours ReverseColours{0, 7};  // black on light grey

// Shows the screen model on a terminal.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Brings the terminal up to date with `screen`. Unless `now` is set, a presenter may
  // skip the update when the previous one was less than a frame ago.
  virtual void Show(const Screen& screen, bool now) = 0;
  virtual void Bell() = 0;
};

// Supplies keys as key texts. The break key never comes out as a key: a key source
// ends the program with ProgramEnd::Reason::kBreak instead.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The oldest waiting key, or "" at once when none waits.
  virtual Key Poll() = 0;
  // Blocks until a key comes; never "".
  virtual Key Wait() = 0;
  // The oldest waiting key, waiting at most `time` for one to come; "" when none came. A
  // key source that cannot wait answers at once, as Poll.
  virtual Key WaitFor(std::chrono::milliseconds /*time*/) { return Poll(); }
  // Drops keys typed ahead.
  virtual void Discard() = 0;
  // How many steps a running program may take between two polls. A key source that
  // asks the system at most once in a while anyway (the terminal) lets a run poll
  // seldom; one that counts polls (a script) asks for every step.
  virtual unsigned PollStride() const { return 1; }
};

class Console {
 public:
  Console(Presenter& presenter, KeySource& keys) : presenter_(presenter), keys_(keys) {}

  void ClearScreen() { screen_.Clear(); }
  void SetCursor(int row, int column) { screen_.SetCursor(row, column); }
  void SetColours(Colours colours) { screen_.SetReverse(colours == ReverseColours); }
  void PrintText(std::string_view text) { screen_.Print(text); }
  void PrintLine(std::string_view text) {
    screen_.Print(text);
    screen_.NewLine();
  }
  void PrintBlanks(int n);
  void Beep();
  Key PollKey();
  Key WaitKey();
  // Shows the model, then waits at most `time` for a key; "" when none came.
  Key WaitKeyFor(std::chrono::milliseconds time);
  void DiscardKeys() { keys_.Discard(); }
  unsigned PollStride() const {
    unsigned stride = keys_.PollStride();
    return stride > 0 ? stride : 1;
  }
  // Shows the model on the terminal now.
  void Present() { presenter_.Show(screen_, true); }

  const Screen& screen() const { return screen_; }

 private:
  Screen screen_;
  Presenter& presenter_;
  KeySource& keys_;
};

}  // namespace veldan
