#include "web/host/page_terminal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/program_end.h"
#include "web/host/page_keys.h"
#include "web/host/page_messages.h"

// The page's side (library.js): one message each way there is, and whether an event
// waits for the page.
extern "C" {
void veldan_page_tell(const char* kind, const char* payload);
// Suspends the program until the page resumes it.
void veldan_page_tell_and_wait(const char* kind, const char* payload);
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

void TellPage(std::string_view kind, const std::string& payload) {
  veldan_page_tell(std::string(kind).c_str(), payload.c_str());
}

void TellPageAndWait(std::string_view kind, const std::string& payload) {
  veldan_page_tell_and_wait(std::string(kind).c_str(), payload.c_str());
}

PageTerminal::PageTerminal() : turns_(kTurnIntervalNs, kPollsPerReading) {}

void PageTerminal::Show(const Screen& screen, bool now) {
  screen_ = &screen;
  if (now) Draw(screen);
}

void PageTerminal::Bell() { TellPage("bell", "{}"); }

void PageTerminal::Draw(const Screen& screen) {
  if (screen.version() == drawn_version_) return;
  drawn_version_ = screen.version();
  std::vector<DrawnRow> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    auto& drawn = drawn_[static_cast<std::size_t>(row - 1)];
    const auto& cells = screen.cells()[static_cast<std::size_t>(row - 1)];
    if (drawn_cursor_row_ != 0 && drawn == cells) continue;
    drawn = cells;
    rows.push_back({row, screen.RowText(row), screen.RowReverse(row)});
  }
  const int row = screen.cursor_row();
  const int column = std::min(screen.cursor_column(), kScreenColumns);
  if (rows.empty() && row == drawn_cursor_row_ && column == drawn_cursor_column_) return;
  drawn_cursor_row_ = row;
  drawn_cursor_column_ = column;
  TellPage("draw", DrawPayload(rows, row, column));
}

void PageTerminal::TellIo() {
  const auto series = static_cast<std::int64_t>(io_log_.series());
  const auto total = static_cast<std::int64_t>(io_log_.total());
  if (series == told_series_ && total == told_total_) return;
  // A new program's log, empty: what the page shows stays until there is something new.
  if (told_series_ < 0 && series == 0 && total == 0) return;
  const std::int64_t told = series == told_series_ && total >= told_total_ ? told_total_ : -1;
  TellPage("io", IoPayload(io_log_, told));
  told_series_ = series;
  told_total_ = total;
}

Key PageTerminal::Poll() {
  if (turns_.Due([] { return veldan_page_input_pending() != 0; })) {
    if (turns_to_draw_ == 0) {
      turns_to_draw_ = kTurnsPerDraw;
      if (screen_ != nullptr) Draw(*screen_);
      TellIo();
    }
    --turns_to_draw_;
    TellPageAndWait("turn", "{}");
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
    if (awaited_ == Awaited::kCommand && (boxes_ || step_back_)) {
      key = kHostRequestKey;
      break;
    }
    if (!keys_.empty()) {
      key = std::move(keys_.front());
      keys_.pop_front();
      break;
    }
    if (screen_ != nullptr) Draw(*screen_);
    TellIo();
    TellPageAndWait("wait", JsonObject()
                                .Text("awaited", AwaitedName(awaited_))
                                .Number("prompt", prompts_)
                                .str());
  }
  turns_.Restart();
  turns_to_draw_ = 0;
  return key;
}

Key PageTerminal::WaitFor(std::chrono::milliseconds time) {
  ServeBreak();
  if (keys_.empty()) {
    if (screen_ != nullptr) Draw(*screen_);
    TellPageAndWait("pause", JsonObject().Number("ms", static_cast<double>(time.count())).str());
    ServeBreak();
  }
  turns_.Restart();
  if (keys_.empty()) return "";
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void PageTerminal::Discard() { keys_.clear(); }

void PageTerminal::ServeBreak() {
  if (!break_) return;
  break_ = false;
  Discard();
  EndProgram(ProgramEnd::Reason::kBreak);
}

void PageTerminal::Stopped(const RunReport& report) { TellReport(report, true); }

void PageTerminal::Stepped(const RunReport& report) { TellReport(report, false); }

void PageTerminal::TellReport(const RunReport& report, bool stopped) {
  if (screen_ != nullptr) Draw(*screen_);  // the page shows the stop before it hears of it
  TellIo();
  TellPage(stopped ? "stopped" : "stepped", ReportPayload(report));
}

void PageTerminal::Typed(std::string_view text) {
  TellPage("typed",
           JsonObject().Text("awaited", AwaitedName(awaited_)).Text("text", text).str());
}

void PageTerminal::Zapped() { TellPage("zapped", "{}"); }

std::optional<HostRequest> PageTerminal::TakeRequest() {
  if (boxes_) {
    HostRequest request{HostRequest::Kind::kLoadBoxes, *boxes_};
    boxes_.reset();
    return request;
  }
  if (step_back_) {
    step_back_ = false;
    return HostRequest{HostRequest::Kind::kStepBack, {}};
  }
  return std::nullopt;
}

void PageTerminal::SetBreakpoint(int box, bool on) {
  if (box < 0 || box >= kBoxCount) return;
  bool& flag = breakpoints_[static_cast<std::size_t>(box)];
  if (flag == on) return;
  flag = on;
  breakpoint_count_ += on ? 1 : -1;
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
