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
// Both ask for an INP number in the input field (ReadInput), and tell sim.Io of every
// number read and written.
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
// True, with PendingKey emptied and the number told to sim.Io, when the entry ended with
// Enter; false otherwise, with the key that ended it left in PendingKey.
bool ReadInput(Simulator& sim, Word& v);

class WriteThroughView {
 public:
  explicit WriteThroughView(Simulator& sim) : sim_(&sim) {}

  void StoredBox(int n) {
    ShowNumber(sim_->console, n, sim_->machine.Memory[static_cast<std::size_t>(n)]);
  }
  void MovedPC(int from) { MoveMarker(sim_->console, from, sim_->machine.PC); }
  void ChangedAC() { ShowNumber(sim_->console, ACField, static_cast<Word>(sim_->machine.AC)); }
  void ChangedSP() { ShowNumber(sim_->console, SPField, sim_->machine.SP); }
  void Output(Word v) {
    if (sim_->Io != nullptr) sim_->Io->Wrote(v);
    ShowOutput(sim_->console, v);
  }
  bool Input(int, Word& v) { return ReadInput(*sim_, v); }
  void Flush() {}

 private:
  Simulator* sim_;  // a pointer, so that a view can be copied back and forth
};

// Whether a DeferredView shows a run exactly: AC and every box within -999..9999 (so that
// every value fits its four cells), and the marker column of every box as the marker
// operations leave it (">" in reverse video beside PC, a blank beside every other box),
// so that erasing the marker on the way changes nothing that a flush would not.
bool CanDefer(const Simulator& sim);

// What a DeferredView has noted since it last drew: the boxes and fields to draw, and
// which of them changed last. PC is drawn whenever anything changed: every step that goes
// on moves it, and drawing it where it stands changes no cell.
struct Changes {
  static constexpr int kNothing = -1;
  enum Field : unsigned { kAC = 1, kSP = 2, kOut = 4 };
  std::uint64_t low_boxes = 0;   // boxes 0..63, a bit each
  std::uint64_t high_boxes = 0;  // boxes 64..99
  unsigned fields = 0;           // Field bits
  int last = kNothing;           // the box or field number changed last
  Word output = 0;               // the value of the last OUT
};

// Draws the changes, the field changed last at the end, so that the cursor ends after
// it; `marker` is the box the marker stands beside on the screen. Returns where it stands
// afterwards.
int DrawChanges(Simulator& sim, const Changes& changes, int marker);

class DeferredView {
 public:
  // REQUIRES: CanDefer(sim), and it stays so while the view is used (a run keeps it).
  explicit DeferredView(Simulator& sim) : sim_(&sim), marker_(sim.machine.PC) {}

  // Every member is inline and nothing is handed `this` or the notes themselves, so
  // that in a run loop the compiler keeps the notes in registers; DrawChanges gets a
  // copy.
  void StoredBox(int n) {
    if (n < 64) {
      changes_.low_boxes |= std::uint64_t{1} << n;
    } else {
      changes_.high_boxes |= std::uint64_t{1} << (n - 64);
    }
    changes_.last = n;
  }
  void MovedPC(int) { changes_.last = PCField; }
  void ChangedAC() { Note(Changes::kAC, ACField); }
  void ChangedSP() { Note(Changes::kSP, SPField); }
  void Output(Word v) {
    if (sim_->Io != nullptr) sim_->Io->Wrote(v);
    changes_.output = v;
    Note(Changes::kOut, OutputField);
  }
  bool Input(int, Word& v) {
    Flush();
    return ReadInput(*sim_, v);
  }

  // Draws what changed since the last flush.
  void Flush() {
    if (changes_.last == Changes::kNothing) return;
    const Changes copy = changes_;
    marker_ = DrawChanges(*sim_, copy, marker_);
    changes_ = Changes{};
  }

 private:
  void Note(unsigned field_bit, int field) {
    changes_.fields |= field_bit;
    changes_.last = field;
  }

  Simulator* sim_;  // a pointer, so that a view can be copied back and forth
  Changes changes_;
  int marker_;  // the box the marker stands beside on the screen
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
