// The web page as the terminal: it presents the screen model as the page's 25 rows of
// text and supplies the keys of the page's key events. Waiting for a key suspends the
// program until the page has an event for it (no polling), and a running program gives
// the browser a turn every few milliseconds, so that the page stays responsive and draws
// the run as it goes. Between two commands the page may also put a whole program into
// the boxes (its recovery copy, or what the page's assembler made), and it reads what
// the program read and wrote from the terminal's IoLog. page_library.js is the page's side of it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "command/io_log.h"
#include "files/program_format.h"
#include "screen/console.h"
#include "base/throttle.h"

namespace veldan {

class PageTerminal final : public Presenter, public KeySource {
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

  // Marks the waits for a key that come until the next key as the command loop's own,
  // between two commands; the page is told which waits those are.
  void AwaitCommand() { at_command_ = true; }
  // The page's request to put `words` into the boxes, carried out by `load` (set with
  // OnLoadBoxes) during the next wait between two commands, never in the middle of one.
  void TakeBoxes(const ProgramWords& words) { boxes_ = words; }
  void OnLoadBoxes(std::function<void(const ProgramWords&)> load) { load_ = std::move(load); }

  // Every number the program reads and writes, which the page lists; the simulator is
  // told to note them there.
  IoLog& io_log() { return io_log_; }

 private:
  void Draw(const Screen& screen);
  // Ends the program when the break key has come; between two commands, carries out a
  // request to load boxes.
  void ServePage();

  const Screen* screen_ = nullptr;  // the model last shown, to draw from on a turn
  std::uint64_t drawn_version_ = ~std::uint64_t{0};
  Screen::Grid drawn_{};      // what the page shows
  int drawn_cursor_row_ = 0;  // 0: nothing drawn yet
  int drawn_cursor_column_ = 0;
  Throttle turns_;
  unsigned turns_to_draw_ = 0;  // turns of a run before it draws again (0: on the next)
  std::deque<Key> keys_;
  bool break_ = false;
  bool at_command_ = false;
  std::optional<ProgramWords> boxes_;
  std::function<void(const ProgramWords&)> load_;
  IoLog io_log_;
};

}  // namespace veldan
