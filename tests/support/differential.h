// The drawing of runs, checked against the reference: one simulator draws every change
// at once (RunDrawing::kWriteThrough), another draws as the program does; both get the
// same program and the same keys, and record what a terminal could show at every moment
// it could show it (each time the screen is presented: a poll or a wait for a key, a
// beep, the end). The two records must be the same, frame for frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "command/simulator.h"
#include "files/program_format.h"

namespace veldan::testing {

// A key as the simulator gets it. `hidden_polls`: polls that do not see it yet, as a key
// typed in the middle of a run. A break stands for Ctrl+C.
struct DriveKey {
  Key key;
  int hidden_polls = 0;
  bool brk = false;
};

struct Drive {
  ProgramWords program{};  // loaded into the boxes right after start-up, as Load would
  std::vector<DriveKey> keys;
  unsigned poll_stride = 1;
  // Steps that runs may take in all, counted PollStride() at each poll: the drive ends at
  // the poll that exceeds it, so that a program in an endless run stops there.
  long step_budget = 100'000;
};

// One frame: every cell, the cursor and the beeps so far.
struct Frame {
  Screen::Grid cells;
  int cursor_row = 0;
  int cursor_column = 0;
  int beeps = 0;
  bool operator==(const Frame&) const = default;
};
std::string Describe(const Frame& frame);

struct Record {
  std::vector<Frame> frames;            // kept when asked for
  std::vector<std::uint64_t> hashes;    // one for each frame, always
  std::optional<ProgramEnd::Reason> end;  // how the program ended, if it did
  MachineState machine;                 // at the end
  Frame last;                           // the screen at the end
  bool deferred = false;                // whether the program was one runs may defer
};

// Starts a simulator, loads the program, types the keys and records every frame; a
// program that ends (Exit, break, a fatal error) ends as the program does when its
// standard streams are redirected.
Record Play(const Drive& drive, RunDrawing drawing, bool keep_frames);

// "" when the two records are the same; otherwise where and how they first differ.
std::string Compare(const Record& reference, const Record& drawn);

}  // namespace veldan::testing
