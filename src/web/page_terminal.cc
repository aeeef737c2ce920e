#include "web/page_terminal.h"

#include <algorithm>
#include <utility>

#include "base/program_end.h"
#include "web/page_keys.h"

// The page's side (page_library.js).
extern "C" {
void veldan_page_attach(veldan::PageTerminal* terminal);
void veldan_page_draw_row(int row, const char* text, const char* reverse);
void veldan_page_cursor(int row, int column);
void veldan_page_bell();
// Suspend the program until the page has had an event for it (a key, the Break button,
// boxes to load); `awaited` tells what the program waits for (an Awaited), and `prompt`
// counts the session's prompts: the same number, the same prompt still waiting.
void veldan_page_wait(int awaited, int prompt);
// A command that ran the machine has stopped (RunReport): `stop` a Stop, `by_key` 1 when
// a key stopped the run; `steps` exact to 2^53.
void veldan_page_stopped(int command, int stop, int by_key, double steps, int pc, int ac);
// Suspend the program for one turn of the browser.
void veldan_page_yield();
// Whether the user has pressed a key or clicked since the program's turn began (1), so
// that the run should give the browser its turn at once.
int veldan_page_input_pending();
}

namespace veldan {

namespace {

// How much wall time a run takes before it gives the browser a turn: long enough for the
// turns to cost little, short enough for drawing to feel immediate. A key or a click
// ends the turn at the next reading of the clock, where the browser tells of it; where
// it cannot, the key waits for the end of the turn, and stopping the run then takes a
// millisecond or two: so a key stops a run within 10 ms either way.
constexpr std::int64_t kTurnIntervalNs = 8'000'000;
// How many polls share one reading of the clock: one reading in 16384 steps, well within
// a turn even when a run draws every change at once.
constexpr unsigned kPollsPerReading = 16;
// A run draws on its first turn, so that it is seen to start, and then on one turn in
// kTurnsPerDraw, about ten times a second: each drawing costs the browser a frame
// (layout, paint, compositing) that would otherwise take as long as the run's steps.
// The screen is drawn whole whenever the program waits.
constexpr unsigned kTurnsPerDraw = 12;

}  // namespace

PageTerminal::PageTerminal() : turns_(kTurnIntervalNs, kPollsPerReading) {
  veldan_page_attach(this);
}

void PageTerminal::Show(const Screen& screen, bool now) {
  screen_ = &screen;
  if (now) Draw(screen);
}

void PageTerminal::Bell() { veldan_page_bell(); }

void PageTerminal::Draw(const Screen& screen) {
  if (screen.version() == drawn_version_) return;
  drawn_version_ = screen.version();
  for (int row = 1; row <= kScreenRows; ++row) {
    auto& drawn = drawn_[static_cast<std::size_t>(row - 1)];
    const auto& cells = screen.cells()[static_cast<std::size_t>(row - 1)];
    if (drawn_cursor_row_ != 0 && drawn == cells) continue;
    drawn = cells;
    veldan_page_draw_row(row, screen.RowText(row).c_str(), screen.RowReverse(row).c_str());
  }
  const int row = screen.cursor_row();
  const int column = std::min(screen.cursor_column(), kScreenColumns);
  if (row != drawn_cursor_row_ || column != drawn_cursor_column_) {
    drawn_cursor_row_ = row;
    drawn_cursor_column_ = column;
    veldan_page_cursor(row, column);
  }
}

Key PageTerminal::Poll() {
  if (turns_.Due([] { return veldan_page_input_pending() != 0; })) {
    if (turns_to_draw_ == 0) {
      turns_to_draw_ = kTurnsPerDraw;
      if (screen_ != nullptr) Draw(*screen_);
    }
    --turns_to_draw_;
    veldan_page_yield();
  }
  ServeBreak();
  if (keys_.empty()) return "";
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

Key PageTerminal::Wait() {
  Key key;
  for (;;) {
    ServeBreak();
    if (awaited_ == Awaited::kCommand && boxes_) {
      key = kHostRequestKey;
      break;
    }
    if (!keys_.empty()) {
      key = std::move(keys_.front());
      keys_.pop_front();
      break;
    }
    if (screen_ != nullptr) Draw(*screen_);
    veldan_page_wait(static_cast<int>(awaited_), prompts_);
  }
  turns_.Restart();
  turns_to_draw_ = 0;
  return key;
}

void PageTerminal::Discard() { keys_.clear(); }

void PageTerminal::ServeBreak() {
  if (!break_) return;
  break_ = false;
  Discard();
  EndProgram(ProgramEnd::Reason::kBreak);
}

void PageTerminal::Stopped(const RunReport& report) {
  if (screen_ != nullptr) Draw(*screen_);  // the page shows the stop before it hears of it
  veldan_page_stopped(report.command, static_cast<int>(report.stop), report.by_key ? 1 : 0,
                      static_cast<double>(report.steps), report.pc, report.ac);
}

std::optional<HostRequest> PageTerminal::TakeRequest() {
  if (!boxes_) return std::nullopt;
  HostRequest request{*boxes_};
  boxes_.reset();
  return request;
}

bool PageTerminal::TakeKey(std::string_view name, bool ctrl, bool alt, bool meta) {
  PageKey key = KeyFromPage(name, ctrl, alt, meta);
  switch (key.kind) {
    case PageKey::Kind::kNone:
      return false;
    case PageKey::Kind::kBreak:
      break_ = true;
      return true;
    case PageKey::Kind::kKey:
      keys_.push_back(std::move(key.key));
      return true;
  }
  return false;
}

}  // namespace veldan
