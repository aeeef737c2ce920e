// The real terminal, through ncurses: it presents the screen model and supplies keys.
// It owns the controlling terminal for as long as it lives, and copes with what a
// terminal does to a program: resizes (a notice while it is smaller than 80 x 25),
// Ctrl+Z and resumption, hang-ups, and the signals that end a program.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/throttle.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"

namespace veldan {

class CursesTerminal final : public Presenter, public KeySource {
 public:
  // Takes over the controlling terminal (/dev/tty), whatever the standard streams are.
  // On failure returns nullptr with `error` set to one line that says why.
  static std::unique_ptr<CursesTerminal> Open(std::string& error);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Leaves full-screen mode and restores the terminal; later calls do nothing.
  void Close();

  void Show(const Screen& screen, bool now) override;
  void Bell() override;

  // Keys end the program (ProgramEnd) on the break key (Ctrl+C or SIGINT), SIGTERM or
  // SIGQUIT, and a lost terminal. An ESC is Esc only when nothing follows it within the
  // escape delay (KeyDecoder). While the terminal is too small, keys are held back, in
  // order, until it is big enough again.
  Key Poll() override;
  Key Wait() override;
  void Discard() override;
  // A run polls every thousand steps or so: a few microseconds on any machine, and Poll
  // itself asks the terminal at most once a millisecond.
  unsigned PollStride() const override { return 1024; }

 private:
  struct Handles;
  explicit CursesTerminal(std::unique_ptr<Handles> handles);

  Key Next(bool blocking);
  // Waits up to `timeout_ms` (-1: for ever) for bytes from the tty or a signal, and says
  // whether either came. Ends the program when the terminal is gone.
  bool WaitForInput(int timeout_ms);
  void HandleSignals();
  void Suspend();
  void Resized();
  bool TooSmall() const;
  void Draw(const Screen& screen);
  void DrawSizeNotice();

  std::unique_ptr<Handles> handles_;
  const Screen* screen_ = nullptr;  // the model last shown, to repaint from
  std::uint64_t shown_version_ = ~std::uint64_t{0};
  Throttle frames_{16'000'000};  // about 60 frames a second
  Throttle polls_{1'000'000};    // the terminal is asked at most once a millisecond
  std::deque<Key> held_;         // keys typed while the terminal was too small
  KeyDecoder decoder_;
};

// Clears the terminal that standard output is, through its terminfo entry.
void ClearStandardOutput();

}  // namespace veldan
