#include "screen/console.h"

#include <string>

namespace veldan {

void Console::PrintBlanks(int n) {
  if (n > 0) screen_.Print(std::string(static_cast<std::size_t>(n), ' '));
}

void Console::Beep() {
  screen_.CountBeep();
  presenter_.Show(screen_, true);
  presenter_.Bell();
}

Key Console::PollKey() {
  presenter_.Show(screen_, false);
  return keys_.Poll();
}

Key Console::WaitKeyFor(std::chrono::milliseconds time) {
  presenter_.Show(screen_, true);
  return keys_.WaitFor(time);
}

Key Console::WaitKey() {
  presenter_.Show(screen_, true);
  return keys_.Wait();
}

}  // namespace veldan
