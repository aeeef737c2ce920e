#include "screen/curses_terminal.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/program_end.h"
#include "screen/terminal_map.h"  // last: it brings in <curses.h>

#include <term.h>

namespace veldan {

namespace {

constexpr std::int64_t kFrameNs = 16'000'000;  // about 60 frames a second
constexpr int kEscDelayMs = 25;

std::int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

struct CursesSession::Handles {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
};

std::unique_ptr<CursesSession> CursesSession::Open(std::string* error) {
  auto handles = std::make_unique<Handles>();
  handles->tty = std::fopen("/dev/tty", "r+");
  if (handles->tty == nullptr) {
    *error = "no terminal to run on (/dev/tty cannot be opened)";
    return nullptr;
  }
  handles->screen = newterm(nullptr, handles->tty, handles->tty);
  if (handles->screen == nullptr) {
    std::fclose(handles->tty);
    *error = "the terminal type is unknown or unusable (check TERM)";
    return nullptr;
  }
  set_term(handles->screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, true);
  intrflush(stdscr, false);
  set_escdelay(kEscDelayMs);
  RegisterKeySequences();
  SetUpColours();
  return std::unique_ptr<CursesSession>(new CursesSession(std::move(handles)));
}

CursesSession::CursesSession(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

CursesSession::~CursesSession() { Close(); }

void CursesSession::Close() {
  if (handles_ == nullptr) return;
  endwin();
  delscreen(handles_->screen);
  std::fclose(handles_->tty);
  handles_.reset();
}

void CursesPresenter::Show(const Screen& screen, bool now) {
  if (screen.version() == shown_version_) return;
  std::int64_t time = NowNs();
  if (!now && time - last_frame_ns_ < kFrameNs) return;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      mvaddch(row - 1, column - 1, CursesGlyph(screen.At(row, column)));
    }
  }
  move(screen.cursor_row() - 1, std::min(screen.cursor_column(), kScreenColumns) - 1);
  wnoutrefresh(stdscr);
  doupdate();
  shown_version_ = screen.version();
  last_frame_ns_ = time;
}

void CursesPresenter::Bell() { beep(); }

namespace {

// One key from the terminal: "" when none came. Acts on the break key, on a resized
// terminal and, while blocking, on a terminal that has gone away.
Key ReadKey(bool blocking) {
  int code = wgetch(stdscr);
  if (code == kBreakCode) {
    flushinp();
    EndProgram(ProgramEnd::Reason::kBreak);
  }
  if (code == KEY_RESIZE) {
    clearok(curscr, true);
    wrefresh(stdscr);
  }
  if (code == ERR && blocking && errno != EINTR) EndProgram(ProgramEnd::Reason::kHangUp);
  return KeyFromCurses(code);
}

}  // namespace

Key CursesKeys::Poll() {
  wtimeout(stdscr, 0);
  return ReadKey(false);
}

Key CursesKeys::Wait() {
  wtimeout(stdscr, -1);
  for (;;) {
    Key key = ReadKey(true);
    if (!key.empty()) return key;
  }
}

void CursesKeys::Discard() { flushinp(); }

void ClearStandardOutput() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return;
  if (clear_screen != nullptr) putp(clear_screen);
  std::fflush(stdout);
  del_curterm(cur_term);
}

}  // namespace veldan
