// What a plain run of veldan-run does with its process: OUTs on standard output, passed
// on as they come; INP numbers read from standard input no further than they need; and
// SIGTERM, SIGINT and SIGHUP, which end the run with every output so far written, or a
// grading with every submission graded so far reported.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "runner/numbers.h"
#include "runner/program_run.h"

namespace veldan {

// SIGTERM, SIGINT and SIGHUP, held back from the moment this is made so that the run can
// end in order when one comes: each is then read from a descriptor (fd()), not delivered.
// A signal that the process was started to ignore stays ignored. When this goes, the
// signals are let through again: one that came and was never taken (Take) then ends the
// process as it would have.
class EndingSignals {
 public:
  EndingSignals();
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // The descriptor that becomes readable when a signal comes; -1 when none is held back.
  int fd() const { return fd_; }
  // Whether a signal has come, looking without waiting; the first that came is kept.
  bool Came();
  // The signal that came (Came), or 0.
  int which() const { return which_; }
  // Ends the process by the signal that came, as it would have ended without this:
  // by the signal's own action, for the status a shell expects (128 + its number).
  // REQUIRES: which() != 0.
  [[noreturn]] void EndByIt();

 private:
  sigset_t held_;
  int fd_ = -1;
  int which_ = 0;
};

// Waits on a thread of its own for one of `signals` to come while the work goes on
// elsewhere, and then calls `came`, once. Its wait ends when it goes; it does nothing when
// no signal is held back (signals.fd() is -1).
class SignalWatch {
 public:
  SignalWatch(EndingSignals& signals, std::function<void()> came);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  int wake_[2] = {-1, -1};  // a pipe: a byte written to it ends the wait
  std::thread thread_;
};

// OUT of a plain run: the value in decimal on a line of its own on `out`. What is written
// is passed on (flushed) at each checkpoint of the run, a few milliseconds apart at most,
// and before the run waits for input (Flush); with a trace, the trace so far goes out
// first and each value at once, so the two stay in order on one terminal. A checkpoint
// ends the run when one of `signals` has come.
class PrintedOutput final : public OutputSink {
 public:
  PrintedOutput(std::FILE* out, std::FILE* trace, EndingSignals& signals)
      : out_(out), trace_(trace), signals_(signals) {}

  void Put(Word value) override;
  bool Checkpoint() override;
  // Passes on all that was written and not yet passed on.
  void Flush();

 private:
  std::FILE* out_;
  std::FILE* trace_;
  EndingSignals& signals_;
  bool pending_ = false;  // written since the last flush
};

// The bytes of INP's numbers from the descriptor `fd`, taken no further than asked for, so
// that whatever follows the last number read is left for the next reader of `fd`:
//   a regular file is read in blocks, and what was read past the last byte given is
//   given back when this goes (the file's offset moves back);
//   a pipe is looked into in blocks without taking from it (tee), and the bytes given
//   are taken from it as the look runs out and when this goes;
//   anything else (a terminal) is read a byte at a time.
// Before waiting for bytes, `output` is flushed; a signal that comes while waiting ends
// the input (Get gives -1).
class DescriptorInput final : public InputBytes {
 public:
  DescriptorInput(int fd, PrintedOutput& output, EndingSignals& signals);
  ~DescriptorInput();
  DescriptorInput(const DescriptorInput&) = delete;
  DescriptorInput& operator=(const DescriptorInput&) = delete;

  int Get() override;

 private:
  enum class Kind { kFile, kPipe, kOther };

  // Waits until `fd_` has bytes, its end or an error to give, or a signal comes; false
  // for a signal.
  bool WaitForBytes();
  // The next block of a file or pipe into `block_`; false at the end or on an error.
  bool NextBlock();
  // Takes the bytes given so far out of the pipe, and forgets them.
  void TakeGiven();

  int fd_;
  PrintedOutput& output_;
  EndingSignals& signals_;
  Kind kind_ = Kind::kOther;
  int look_[2] = {-1, -1};  // of a pipe: the pipe that tee copies into, read and write ends
  std::string block_;       // read or looked at, and not yet taken
  std::size_t next_ = 0;    // the first byte of `block_` not yet given
  bool ended_ = false;
};

}  // namespace veldan
