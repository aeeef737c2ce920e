// How fast the machine steps through the count-down program (4,000,103 steps): with
// every screen write going into the cell model, and with a screen that keeps nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "command/command_loop.h"
#include "command/machine_view.h"

namespace veldan {
namespace {

class NoTerminal final : public Presenter, public KeySource {
 public:
  void Show(const Screen&, bool) override {}
  void Bell() override {}
  Key Poll() override { return ""; }
  Key Wait() override { return ""; }
  void Discard() override {}
};

// The count-down program's words, read from its program file (one number a line).
std::vector<int> CountdownWords() {
  std::ifstream file(COUNTDOWN_PROGRAM);
  std::vector<int> words;
  for (int word; file >> word;) words.push_back(word);
  return words;
}

void RunCountdown(benchmark::State& state, bool keep_screen) {
  const std::vector<int> words = CountdownWords();
  NoTerminal terminal;
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Simulator sim(terminal, terminal);
    ResetMachine(sim);
    for (std::size_t n = 0; n < words.size() && n < 100; ++n) {
      StoreBox(sim, static_cast<int>(n), static_cast<Word>(words[n]));
    }
    sim.console.KeepScreen(keep_screen);
    state.ResumeTiming();

    RunUntilStop(sim);

    state.PauseTiming();
    if (sim.machine.PC != 16 || sim.machine.AC != 0) state.SkipWithError("wrong final state");
    steps += 4'000'103;
    state.ResumeTiming();
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_CountdownScreenModel(benchmark::State& state) { RunCountdown(state, true); }
void BM_CountdownBareMachine(benchmark::State& state) { RunCountdown(state, false); }

BENCHMARK(BM_CountdownScreenModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CountdownBareMachine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace veldan

BENCHMARK_MAIN();
