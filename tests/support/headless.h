// A simulator without a terminal: scripted keys in, the screen model out.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/program_end.h"
#include "command/simulator.h"

namespace veldan::testing {

class NullPresenter final : public Presenter {
 public:
  void Show(const Screen&, bool) override {}
  void Bell() override {}
};

// Thrown by ScriptedKeys::Wait when the script has run out: the drive is over.
struct KeysExhausted {};

// Keys in script order. A key queued with `after_polls` stays hidden from that many
// polls first, as a key typed in the middle of a run would; Wait never waits for it.
class ScriptedKeys final : public KeySource {
 public:
  void Add(Key key, int after_polls = 0) { queue_.push_back({std::move(key), after_polls}); }
  // One key for each character of `chars`.
  void Type(std::string_view chars);
  bool empty() const { return queue_.empty(); }
  // Called each time the program waits for a key, before the key is taken: lets a test
  // look at the screen as the user sees it then.
  std::function<void()> on_wait;
  int polls() const { return polls_; }

  Key Poll() override;
  Key Wait() override;
  void Discard() override { queue_.clear(); }

 private:
  struct Entry {
    Key key;
    int after_polls;
  };
  std::deque<Entry> queue_;
  int polls_ = 0;
};

struct Headless {
  NullPresenter presenter;
  ScriptedKeys keys;
  Simulator sim{presenter, keys};

  const Screen& screen() const { return sim.console.screen(); }
  std::string Row(int row) const { return screen().RowText(row); }
  // The cells of box or field n's four number positions.
  std::string Number(int n) const;
  // The marker column of box n.
  std::string Marker(int n) const;
  // Runs the command loop on the scripted keys until they run out (nullopt) or the
  // program ends (how it ended).
  std::optional<ProgramEnd::Reason> DriveCommandLoop();
};

}  // namespace veldan::testing
