// The machine as the simulator shows it.
//
// Two hosts for the machine's step (machine/step.h) draw what a step changes:
//   WriteThroughView  draws each change at once, in the order it is made, so that the
//                     screen is exact after every change;
//   DeferredView      notes what changed and draws it when flushed. A run flushes before
//                     anything can show the screen (a poll for a key, an INP prompt, the
//                     end of the run), and the screen is then exactly what drawing each
//                     change at once would have left, cursor included. That holds while
//                     no field can run over another (CanDefer); the order of writes then
//                     matters only for where the cursor ends.
// Both ask for an INP number in the input field (ReadInput).
//
// And the simulator's state operations, each drawing at once what it changes.
#pragma once

#include <bit>
#include <cstdint>

#include "command/simulator.h"
#include "machine/step.h"
#include "screen/layout.h"

namespace veldan {

// The INP prompt: "input>" in reverse video while a number is typed in the input field.
// True, with PendingKey emptied, when the entry ended with Enter; false otherwise, with
// the key that ended it left in PendingKey.
bool ReadInput(Simulator& sim, Word& v);

class WriteThroughView {
 public:
  explicit WriteThroughView(Simulator& sim) : sim_(sim) {}

  void StoredBox(int n) {
    ShowNumber(sim_.console, n, sim_.machine.Memory[static_cast<std::size_t>(n)]);
  }
  void MovedPC(int from) { MoveMarker(sim_.console, from, sim_.machine.PC); }
  void SetAC() { ShowNumber(sim_.console, ACField, sim_.machine.AC); }
  void SetSP() { ShowNumber(sim_.console, SPField, sim_.machine.SP); }
  void Output(Word v) { ShowOutput(sim_.console, v); }
  bool Input(int, Word& v) { return ReadInput(sim_, v); }
  void Flush() {}

 private:
  Simulator& sim_;
};

// Whether a DeferredView shows a run exactly: AC and every box within -999..9999 (so that
// every value fits its four cells), and the marker column of every box as the marker
// operations leave it (">" in reverse video beside PC, a blank beside every other box),
// so that erasing the marker on the way changes nothing that a flush would not.
bool CanDefer(const Simulator& sim);

class DeferredView {
 public:
  // REQUIRES: CanDefer(sim), and it stays so while the view is used (a run keeps it).
  explicit DeferredView(Simulator& sim) : sim_(sim), marker_(sim.machine.PC) {}

  void StoredBox(int n) {
    boxes_[n >> 6] |= std::uint64_t{1} << (n & 63);
    last_ = n;
  }
  void MovedPC(int) {
    pc_ = true;
    last_ = PCField;
  }
  void SetAC() {
    ac_ = true;
    last_ = ACField;
  }
  void SetSP() {
    sp_ = true;
    last_ = SPField;
  }
  void Output(Word v) {
    output_ = v;
    out_ = true;
    last_ = OutputField;
  }
  bool Input(int, Word& v) {
    Flush();
    return ReadInput(sim_, v);
  }

  // Draws what changed since the last flush, the field changed last at the end.
  void Flush() {
    if (last_ == kNothing) return;
    for (int word = 0; word < 2; ++word) {
      for (std::uint64_t bits = boxes_[word]; bits != 0; bits &= bits - 1) {
        const int n = 64 * word + std::countr_zero(bits);
        if (n != last_) Draw(n);
      }
      boxes_[word] = 0;
    }
    if (pc_ && last_ != PCField) Draw(PCField);
    if (ac_ && last_ != ACField) Draw(ACField);
    if (sp_ && last_ != SPField) Draw(SPField);
    if (out_ && last_ != OutputField) Draw(OutputField);
    Draw(last_);
    pc_ = ac_ = sp_ = out_ = false;
    last_ = kNothing;
  }

 private:
  static constexpr int kNothing = -1;

  // Everything inline and nothing handed `this`: in a run loop the compiler keeps the
  // view in registers.
  void Draw(int field) {
    Console& console = sim_.console;
    const MachineState& m = sim_.machine;
    switch (field) {
      case PCField:
        MoveMarker(console, marker_, m.PC);
        marker_ = m.PC;
        break;
      case ACField:
        ShowNumber(console, ACField, m.AC);
        break;
      case SPField:
        ShowNumber(console, SPField, m.SP);
        break;
      case OutputField:
        ShowOutput(console, output_);
        break;
      default:
        ShowNumber(console, field, m.Memory[static_cast<std::size_t>(field)]);
        break;
    }
  }

  Simulator& sim_;
  std::uint64_t boxes_[2] = {};  // boxes 0..63 and 64..99 written since the last flush
  bool pc_ = false;
  bool ac_ = false;
  bool sp_ = false;
  bool out_ = false;
  Word output_ = 0;
  int marker_;            // the box the marker stands beside on the screen
  int last_ = kNothing;   // the box or field changed last
};

// The state operations. A refusal (FALSE) changes nothing, neither state nor screen.

// Draws the frame and sets every box 0, AC 0, SP 99, PC 0 with its marker.
void ResetMachine(Simulator& sim);
// Moves PC and the marker to box n; FALSE for n outside 0..99.
int SetPC(Simulator& sim, int n);
// Moves PC one box on; FALSE at box 99 (PC never wraps).
int AdvancePC(Simulator& sim);
void SetAC(Simulator& sim, Word v);
void SetSP(Simulator& sim, int v);
// REQUIRES: 0 <= n <= 99. Stores v unchanged, with no range test, and shows it.
void StoreBox(Simulator& sim, int n, Word v);

}  // namespace veldan
