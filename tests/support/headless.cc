#include "support/headless.h"

#include "command/command_loop.h"
#include "screen/layout.h"

namespace veldan::testing {

void ScriptedKeys::Type(std::string_view chars) {
  for (char c : chars) Add(CharKey(c));
}

Key ScriptedKeys::Poll() {
  ++polls_;
  if (queue_.empty()) return "";
  if (queue_.front().after_polls > 0) {
    --queue_.front().after_polls;
    return "";
  }
  Key key = std::move(queue_.front().key);
  queue_.pop_front();
  return key;
}

Key ScriptedKeys::Wait() {
  if (on_wait) on_wait();
  if (queue_.empty()) throw KeysExhausted{};
  Key key = std::move(queue_.front().key);
  queue_.pop_front();
  return key;
}

std::string Headless::Number(int n) const {
  int column = NumberColumn(n);
  return screen().Text(FieldRow(n), column, column + 3);
}

std::string Headless::Marker(int n) const {
  int column = MarkerColumn(n);
  return screen().Text(FieldRow(n), column, column);
}

std::optional<ProgramEnd::Reason> Headless::DriveCommandLoop() {
  try {
    CommandLoop(sim);
  } catch (const KeysExhausted&) {
    return std::nullopt;
  } catch (const ProgramEnd& end) {
    return end.reason;
  }
}

}  // namespace veldan::testing
