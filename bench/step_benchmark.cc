// How fast the machine runs the count-down program of countdown.OBJ (40,001,003 steps),
// on each of its paths, next to the smallest correct interpreter of the same
// instruction set:
//
//   Baseline         a plain switch loop over 100 ints: no hosts, no screen
//   Core             the machine core as a program without a screen runs it (RunSteps)
//   Simulator        the simulator's run loop with the screen model, headless, polling
//                    for a key as often as the terminal does (the deferred drawing)
//   WriteThrough     the same, drawing every change at once
//   ExactPath        a program holding a value outside -999..9999, which the run must
//                    draw change by change
//   Runner           veldan-run's own run path: RunProgram with the outputs printed and
//                    passed on at each checkpoint, and the ending signals looked at there
//   RunnerCase       a case of a grading (RunCase), its outputs compared as they come
//
// After the runs it prints each path's time per step and its ratio to the baseline.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "command/machine_view.h"
#include "command/run_control.h"
#include "files/program_format.h"
#include "machine/run.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "runner/numbers.h"
#include "runner/process_io.h"
#include "runner/program_run.h"

namespace veldan {
namespace {

constexpr std::int64_t kCountdownSteps = 40'001'003;

ProgramWords Countdown() {
  std::ifstream file(COUNTDOWN_PROGRAM, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ProgramWords words{};
  if (ReadProgram(bytes, words) != FileError::kNone) std::abort();
  return words;
}

// The count-down program with box 50, which it never reads, holding 20000.
ProgramWords WideCountdown() {
  ProgramWords words = Countdown();
  words[50] = 20000;
  return words;
}

// ---- The baseline ---------------------------------------------------------------------

struct PlainMachine {
  std::array<int, 100> memory;
  int pc = 0, ac = 0, sp = 99;
};

int Wrap(int x) {
  if (x < -999) x += 10999;
  if (x > 9999) x -= 10999;
  return x;
}
bool OutOfWord(int x) { return x < -32768 || x > 32767; }

// Runs until the machine stops; returns the steps taken, the stopping one included.
// OUT writes to `out`. INP stops (no input).
std::int64_t PlainRun(PlainMachine& m, int& out) {
  int* mem = m.memory.data();
  int pc = m.pc, ac = m.ac, sp = m.sp;
  std::int64_t steps = 0;
  // The effect is done; PC moves on unless it stands on box 99.
  auto next = [&] {
    if (pc == 99) return false;
    ++pc;
    return true;
  };
  for (;;) {
    ++steps;
    const int w = mem[pc];
    if (w >= 100 && w <= 1399) {
      const int aa = w % 100;
      bool go = true;
      switch (w / 100) {
        case 1: go = false; break;  // INP: no input here
        case 2: out = mem[aa]; go = next(); break;
        case 3: ac = mem[aa]; go = next(); break;
        case 4: mem[aa] = ac; go = next(); break;
        case 5: {
          const int r = ac + mem[aa];
          if (OutOfWord(r)) { go = false; break; }
          ac = Wrap(r);
          go = next();
          break;
        }
        case 6: {
          const int r = ac - mem[aa];
          if (OutOfWord(r)) { go = false; break; }
          ac = Wrap(r);
          go = next();
          break;
        }
        case 7: pc = aa; break;
        case 8:
          if (pc == 99 || sp == 0) { go = false; break; }
          mem[sp--] = pc + 1;
          pc = aa;
          break;
        case 9: if (ac < 0) pc = aa; else go = next(); break;
        case 10: if (ac == 0) pc = aa; else go = next(); break;
        case 11: if (ac >= 0) pc = aa; else go = next(); break;
        case 12: {
          const int v = mem[aa] == 9999 ? -999 : mem[aa] + 1;
          if (OutOfWord(v)) { go = false; break; }
          mem[aa] = v;
          go = next();
          break;
        }
        case 13: {
          const int v = mem[aa] == -999 ? 9999 : mem[aa] - 1;
          if (OutOfWord(v)) { go = false; break; }
          mem[aa] = v;
          go = next();
          break;
        }
      }
      if (!go) break;
      continue;
    }
    if (w == 2) {  // RTS
      if (sp == 99) break;
      ++sp;
      if (mem[sp] < 0 || mem[sp] > 99) break;
      pc = mem[sp];
    } else if (w == 3 || w == 5 || w == 6) {  // LDA #, ADD #, SUB #
      if (pc == 99) break;
      const int v = mem[++pc];
      const int r = w == 3 ? v : w == 5 ? ac + v : ac - v;
      if (OutOfWord(r)) break;
      ac = w == 3 ? r : Wrap(r);
      if (!next()) break;
    } else {
      break;  // HLT and illegal words
    }
  }
  m.pc = pc;
  m.ac = ac;
  m.sp = sp;
  return steps;
}

void BM_Baseline(benchmark::State& state) {
  const ProgramWords words = Countdown();
  std::int64_t steps = 0;
  for (auto _ : state) {
    PlainMachine m;
    for (std::size_t k = 0; k < 100; ++k) m.memory[k] = words[k];
    int out = -1;
    steps += PlainRun(m, out);
    benchmark::DoNotOptimize(out);
    if (m.pc != 16 || m.ac != 0 || out != 0) state.SkipWithError("wrong final state");
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
}

// ---- The machine core -----------------------------------------------------------------

// A host with nothing outside: OUT keeps its value, INP stops.
struct QuietHost {
  Word output = -1;
  void StoredBox(int) {}
  void MovedPC(int) {}
  void ChangedAC() {}
  void ChangedSP() {}
  void Output(Word v) { output = v; }
  bool Input(int, Word&) { return false; }
};

void BM_Core(benchmark::State& state) {
  const ProgramWords words = Countdown();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    MachineState m;
    m.Memory = words;
    QuietHost host;
    const Stop stop = RunSteps(m, host, 100'000'000, steps);
    benchmark::DoNotOptimize(host.output);
    if (stop != Stop::kHalt || m.PC != 16 || m.AC != 0) state.SkipWithError("wrong final state");
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
}

// ---- The simulator ----------------------------------------------------------------------

// No terminal: nothing is shown and no key comes; a run polls as often as on a terminal.
class NoTerminal final : public Presenter, public KeySource {
 public:
  void Show(const Screen&, bool) override {}
  void Bell() override {}
  Key Poll() override { return ""; }
  Key Wait() override { return ""; }
  void Discard() override {}
  unsigned PollStride() const override { return 1024; }
};

void RunSimulator(benchmark::State& state, const ProgramWords& words, RunDrawing drawing) {
  NoTerminal terminal;
  std::int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Simulator sim(terminal, terminal);
    sim.Drawing = drawing;
    ResetMachine(sim);
    for (int k = 0; k < kBoxCount; ++k) StoreBox(sim, k, words[static_cast<std::size_t>(k)]);
    state.ResumeTiming();

    RunUntilStop(sim);

    if (sim.machine.PC != 16 || sim.machine.AC != 0) state.SkipWithError("wrong final state");
    ++runs;
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(runs * kCountdownSteps));
}

void BM_Simulator(benchmark::State& state) {
  RunSimulator(state, Countdown(), RunDrawing::kAuto);
}
void BM_WriteThrough(benchmark::State& state) {
  RunSimulator(state, Countdown(), RunDrawing::kWriteThrough);
}
void BM_ExactPath(benchmark::State& state) {
  RunSimulator(state, WideCountdown(), RunDrawing::kAuto);
}

// ---- The runner --------------------------------------------------------------------------

// As veldan-run runs a program file without --input: its outputs printed to standard
// output (here /dev/null) and passed on at each checkpoint, INP's numbers from standard
// input (here /dev/null, which the count-down never reads), SIGTERM, SIGINT and SIGHUP
// held and looked at at each checkpoint.
void BM_Runner(benchmark::State& state) {
  const ProgramWords words = Countdown();
  std::FILE* out = std::fopen("/dev/null", "w");
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  std::uint64_t steps = 0;
  {
    EndingSignals signals;
    PrintedOutput output(out, nullptr, signals);
    for (auto _ : state) {
      MachineState m = StartMachine(words);
      DescriptorInput bytes(in, output, signals);
      InputNumbers input(bytes);
      const RunEnd end = RunProgram(m, input, output, 50'000'000, nullptr);
      steps += end.steps;
      if (end.kind != StopKind::kHalt || end.box != 16) state.SkipWithError("wrong stop");
    }
  }
  std::fclose(out);
  ::close(in);
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
}

// As veldan-run --check runs a case: the count-down against a case that expects its
// output.
void BM_RunnerCase(benchmark::State& state) {
  const ProgramWords words = Countdown();
  std::vector<GradingCase> cases;
  if (!ParseCaseFile("case counts down\noutput 0\nsteps 50000000\n", cases).empty()) std::abort();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    const CaseResult result = RunCase(words, cases[0], kDefaultMaxSteps);
    steps += result.end.steps;
    if (!result.passed()) state.SkipWithError("the case failed");
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
}

// Each path five times over: the ratios take the fastest, as other work on the machine
// only ever slows a run down.
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_Core)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_Simulator)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_WriteThrough)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_ExactPath)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_Runner)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_RunnerCase)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// The console report, and then each path's nanoseconds per step (its fastest repetition)
// and ratio to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto steps = run.counters.find("steps");
      if (run.run_type != Run::RT_Iteration || run.error_occurred || steps == run.counters.end() ||
          steps->second.value == 0) {
        continue;
      }
      // The CPU time of all iterations, over the steps of all iterations.
      const double ns = run.cpu_accumulated_time * 1e9 / steps->second.value;
      auto [entry, added] = per_step_.emplace(run.run_name.function_name, ns);
      if (!added && ns < entry->second) entry->second = ns;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto baseline = per_step_.find("BM_Baseline");
    std::printf("\n%-18s %10s %8s\n", "path", "ns/step", "ratio");
    for (const auto& [name, ns] : per_step_) {
      if (baseline != per_step_.end()) {
        std::printf("%-18s %10.2f %8.2f\n", name.c_str(), ns, ns / baseline->second);
      } else {
        std::printf("%-18s %10.2f\n", name.c_str(), ns);
      }
    }
  }

 private:
  std::map<std::string, double> per_step_;
};

}  // namespace
}  // namespace veldan

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  veldan::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
