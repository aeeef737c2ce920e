// The real terminal, through ncurses: a session that owns the terminal, a presenter
// that copies the screen model to it, and a key source that reads its keyboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screen/console.h"

namespace veldan {

// Owns the controlling terminal in full-screen mode for as long as it lives; its end
// restores the terminal as it was.
class CursesSession {
 public:
  // Takes over the controlling terminal (/dev/tty), whatever the standard streams are.
  // On failure returns nullptr and says why in *error.
  static std::unique_ptr<CursesSession> Open(std::string* error);
  ~CursesSession();
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  // Leaves full-screen mode now; later calls and the destructor do nothing.
  void Close();

 private:
  struct Handles;
  explicit CursesSession(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

class CursesPresenter final : public Presenter {
 public:
  void Show(const Screen& screen, bool now) override;
  void Bell() override;

 private:
  std::uint64_t shown_version_ = ~std::uint64_t{0};
  std::int64_t last_frame_ns_ = 0;
};

class CursesKeys final : public KeySource {
 public:
  Key Poll() override;
  Key Wait() override;
  void Discard() override;
};

// Clears the terminal that standard output is, through its terminfo entry.
void ClearStandardOutput();

}  // namespace veldan
