// The web page as the terminal and the host of the simulator's session: it presents the
// screen model as the page's 25 rows of text and supplies the keys of the page's key
// events. Waiting for a key suspends the program until the page has an event for it (no
// polling), and a running program gives the browser a turn every few milliseconds, so
// that the page stays responsive and draws the run as it goes. Everything the page is
// told goes as one kind of message, a kind and a JSON payload (page_messages.h): each
// drawing, what each wait is for, how each run stopped, the numbers read and written
// (from the terminal's IoLog); between two commands the page may have the loop put a
// whole program into the boxes (its recovery copy, or what the page's assembler made),
// or step back. library.js is the page's side of it; docs/page-protocol.md describes both.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "command/io_log.h"
#include "command/session_host.h"
#include "files/program_format.h"
#include "screen/console.h"
#include "base/throttle.h"

namespace veldan {

class PageTerminal final : public Presenter, public KeySource, public SessionHost {
 public:
  PageTerminal();
  PageTerminal(const PageTerminal&) = delete;
  PageTerminal& operator=(const PageTerminal&) = delete;

  // Draws whatever changed since the last drawing; the browser shows it on its next
  // turn. Without `now`, only the model is noted: a run brings the page up to date on some
  // of its turns (see PollStride), and the program waiting brings it up to date at once.
  void Show(const Screen& screen, bool now) override;
  void Bell() override;

  // Keys end the program (ProgramEnd) on the break key.
  Key Poll() override;
  Key Wait() override;
  // A paced run's pause after a step: the program sleeps until the time is up or a key
  // (Stop, Break) comes.
  Key WaitFor(std::chrono::milliseconds time) override;
  void Discard() override;
  // A run polls every thousand steps or so, as on a terminal; Poll reads the clock once
  // in kPollsPerReading polls and gives the browser its turn at most once every
  // kTurnIntervalNs, drawing the screen on the first turn after a key and then on one
  // turn in kTurnsPerDraw.
  unsigned PollStride() const override { return 1024; }

  // The page's key event with this key value and modifiers. Returns whether the key is
  // the program's (the page then keeps the browser from acting on it).
  bool TakeKey(std::string_view name, bool ctrl, bool alt, bool meta);
  // The page's Break button.
  void TakeBreak() { break_ = true; }
  // The page's Stop: a key that is no command, which ends a run (or an entry) as any key
  // does and leaves the program running.
  void TakeStop() { keys_.push_back(ExtendedKey(kOtherScan)); }

  // The session's news, passed on to the page ("wait" tells it `what` at each wait;
  // "stopped" the report, once the screen shows the stop).
  void Awaiting(Awaited what) override {
    awaited_ = what;
    ++prompts_;
  }
  // Passed on to the page at once ("typed", "zapped"), so that a screen reader hears
  // them.
  void Typed(std::string_view text) override;
  void Zapped() override;
  void Stopped(const RunReport& report) override;
  void Stepped(const RunReport& report) override;
  // The boxes the page asked for, or its Step back, once: the loop's request between two
  // commands.
  std::optional<HostRequest> TakeRequest() override;
  const BoxFlags* Breakpoints() override { return breakpoint_count_ > 0 ? &breakpoints_ : nullptr; }
  double Pace() override { return pace_; }

  // The page's request to put `words` into the boxes: the next wait for a command (or
  // the one now going on) hands it to the loop, which carries it out as a command.
  void TakeBoxes(const ProgramWords& words) { boxes_ = words; }
  // The page's Step back: handed to the loop as the boxes are.
  void TakeStepBack() { step_back_ = true; }
  // A breakpoint at `box` (0..99) on or off.
  void SetBreakpoint(int box, bool on);
  // Steps a second of a run, each drawn and told; 0 for full speed.
  void SetPace(double pace) { pace_ = pace > 0 ? pace : 0; }

  // Every number the program reads and writes, which the page lists; the simulator is
  // told to note them there.
  IoLog& io_log() { return io_log_; }
  // Tells the page the numbers read and written since it was last told ("io"), if any:
  // at each wait and stop, and on the turns of a run that draw.
  void TellIo();

 private:
  void Draw(const Screen& screen);
  // Ends the program when the break key has come.
  void ServeBreak();

  const Screen* screen_ = nullptr;  // the model last shown, to draw from on a turn
  std::uint64_t drawn_version_ = ~std::uint64_t{0};
  Screen::Grid drawn_{};      // what the page shows
  int drawn_cursor_row_ = 0;  // 0: nothing drawn yet
  int drawn_cursor_column_ = 0;
  Throttle turns_;
  unsigned turns_to_draw_ = 0;  // turns of a run before it draws again (0: on the next)
  std::deque<Key> keys_;
  bool break_ = false;
  Awaited awaited_ = Awaited::kCommand;
  int prompts_ = 0;  // how many times the session has told what it awaits
  void TellReport(const RunReport& report, bool stopped);

  std::optional<ProgramWords> boxes_;
  bool step_back_ = false;
  BoxFlags breakpoints_{};
  int breakpoint_count_ = 0;
  double pace_ = 0;
  IoLog io_log_;
  std::int64_t told_series_ = -1;  // the IoLog's series and total as last told the page
  std::int64_t told_total_ = 0;
};

// Tells the page `kind` with its `payload` (a JSON object).
void TellPage(std::string_view kind, const std::string& payload);
// Tells the page `kind` with its `payload`, and suspends the program until the page
// resumes it.
void TellPageAndWait(std::string_view kind, const std::string& payload);

}  // namespace veldan
