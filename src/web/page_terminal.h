// The web page as the terminal and the host of the simulator's session: it presents the
// screen model as the page's 25 rows of text and supplies the keys of the page's key
// events. Waiting for a key suspends the program until the page has an event for it (no
// polling), and a running program gives the browser a turn every few milliseconds, so
// that the page stays responsive and draws the run as it goes. The page is told what
// each wait is for and how each run stopped (SessionHost); between two commands it may
// have the loop put a whole program into the boxes (its recovery copy, or what the
// page's assembler made); it reads what the program read and wrote from the terminal's
// IoLog. page_library.js is the page's side of it; docs/page-protocol.md describes both.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "command/io_log.h"
#include "command/session_host.h"
#include "files/program_format.h"
#include "screen/console.h"
#include "base/throttle.h"

namespace veldan {

class PageTerminal final : public Presenter, public KeySource, public SessionHost {
 public:
  // Tells the page where to send its key events.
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

  // The session's news, passed on to the page (veldan_page_wait tells it `what` at each
  // wait; veldan_page_stopped the report, once the screen shows the stop).
  void Awaiting(Awaited what) override {
    awaited_ = what;
    ++prompts_;
  }
  void Stopped(const RunReport& report) override;
  // The boxes the page asked for, once: the loop's request between two commands.
  std::optional<HostRequest> TakeRequest() override;

  // The page's request to put `words` into the boxes: the next wait for a command (or
  // the one now going on) hands it to the loop, which carries it out as a command.
  void TakeBoxes(const ProgramWords& words) { boxes_ = words; }

  // Every number the program reads and writes, which the page lists; the simulator is
  // told to note them there.
  IoLog& io_log() { return io_log_; }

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
  std::optional<ProgramWords> boxes_;
  IoLog io_log_;
};

}  // namespace veldan
