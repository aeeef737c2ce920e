#include "terminal/curses_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "base/program_end.h"
#include "terminal/terminal_map.h"  // last: it brings in <curses.h>

#include <term.h>

namespace veldan {

namespace {

constexpr int kEscDelayMs = 25;

// The signals the terminal handles itself, read from a signalfd rather than through
// handlers: they are blocked for as long as the terminal is open.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
    sigaddset(&set, signal_number);
  }
  return set;
}

}  // namespace

struct CursesTerminal::Handles {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  int signals = -1;  // the signalfd
  sigset_t old_mask;
};

std::unique_ptr<CursesTerminal> CursesTerminal::Open(std::string& error) {
  auto handles = std::make_unique<Handles>();
  handles->tty = std::fopen("/dev/tty", "r+");
  if (handles->tty == nullptr) {
    error = "no terminal to run on (/dev/tty cannot be opened)";
    return nullptr;
  }
  sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, &handles->old_mask);
  handles->signals = signalfd(-1, &handled, SFD_NONBLOCK | SFD_CLOEXEC);
  handles->screen = newterm(nullptr, handles->tty, handles->tty);
  if (handles->screen != nullptr && cursor_address == nullptr) {
    // A terminal that cannot place its cursor (TERM=dumb) cannot show the screen.
    endwin();
    delscreen(handles->screen);
    handles->screen = nullptr;
  }
  if (handles->screen == nullptr || handles->signals < 0) {
    if (handles->signals >= 0) close(handles->signals);
    sigprocmask(SIG_SETMASK, &handles->old_mask, nullptr);
    std::fclose(handles->tty);
    error = "the terminal type is unknown or unusable (check TERM)";
    return nullptr;
  }
  set_term(handles->screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, true);
  intrflush(stdscr, false);
  nodelay(stdscr, true);
  set_escdelay(kEscDelayMs);
  RegisterKeySequences();
  SetUpColours();
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(handles)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

CursesTerminal::~CursesTerminal() { Close(); }

void CursesTerminal::Close() {
  if (handles_ == nullptr) return;
  endwin();
  delscreen(handles_->screen);
  std::fclose(handles_->tty);
  // Drop the signals still pending, so that unblocking them does not kill the program on
  // its way out: a hang-up noticed on the terminal first leaves its SIGHUP here.
  signalfd_siginfo pending;
  while (read(handles_->signals, &pending, sizeof pending) > 0) {
  }
  close(handles_->signals);
  sigprocmask(SIG_SETMASK, &handles_->old_mask, nullptr);
  handles_.reset();
}

// ---- Presenting ----------------------------------------------------------------------

void CursesTerminal::Show(const Screen& screen, bool now) {
  screen_ = &screen;
  if (now) {
    if (screen.version() != shown_version_) Draw(screen);
    frames_.Restart();
  } else if (frames_.Due() && screen.version() != shown_version_) {
    Draw(screen);
  }
}

void CursesTerminal::Bell() { beep(); }

bool CursesTerminal::TooSmall() const { return LINES < kScreenRows || COLS < kScreenColumns; }

void CursesTerminal::Draw(const Screen& screen) {
  shown_version_ = screen.version();
  if (TooSmall()) {
    DrawSizeNotice();
    return;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      mvaddch(row - 1, column - 1, CursesGlyph(screen.At(row, column)));
    }
  }
  move(screen.cursor_row() - 1, std::min(screen.cursor_column(), kScreenColumns) - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::DrawSizeNotice() {
  const std::string notice[] = {
      "VELDAN needs a terminal of " + std::to_string(kScreenColumns) + " x " +
          std::to_string(kScreenRows) + ".",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
  };
  erase();
  int top = std::max(0, (LINES - 2) / 2);
  for (int i = 0; i < 2; ++i) {
    const std::string& line = notice[i];
    int width = std::min(static_cast<int>(line.size()), COLS);
    mvaddnstr(top + i, std::max(0, (COLS - width) / 2), line.c_str(), width);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// ---- Keys --------------------------------------------------------------------------

Key CursesTerminal::Poll() {
  if (!polls_.Due()) return "";
  return Next(false);
}

Key CursesTerminal::Wait() {
  if (screen_ != nullptr) Show(*screen_, true);
  return Next(true);
}

void CursesTerminal::Discard() {
  flushinp();
  held_.clear();
  decoder_.Reset();
}

Key CursesTerminal::Next(bool blocking) {
  for (;;) {
    HandleSignals();
    if (!held_.empty() && !TooSmall()) {
      Key key = std::move(held_.front());
      held_.pop_front();
      return key;
    }
    Key key;
    int code = wgetch(stdscr);
    if (code == kBreakCode) {
      Discard();
      EndProgram(ProgramEnd::Reason::kBreak);
    }
    if (code == kSuspendCode) {
      decoder_.Reset();
      Suspend();
      continue;
    }
    if (code != ERR) {
      key = decoder_.Feed(code);
    } else if (decoder_.Pending()) {
      // An ESC has begun a key: what comes within the escape delay belongs to it.
      if (!WaitForInput(kEscDelayMs)) key = decoder_.Quiet();
    } else if (!WaitForInput(blocking ? -1 : 0) && !blocking) {
      return "";
    }
    if (key.empty()) continue;
    if (!TooSmall()) return key;
    held_.push_back(std::move(key));
  }
}

bool CursesTerminal::WaitForInput(int timeout_ms) {
  const int tty = fileno(handles_->tty);
  pollfd fds[2] = {{tty, POLLIN, 0}, {handles_->signals, POLLIN, 0}};
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return errno == EINTR;
  short tty_events = fds[0].revents;
  if (tty_events & (POLLHUP | POLLERR | POLLNVAL)) EndProgram(ProgramEnd::Reason::kHangUp);
  if (tty_events & POLLIN) {
    int waiting = 0;
    if (ioctl(tty, FIONREAD, &waiting) == 0 && waiting == 0) {
      EndProgram(ProgramEnd::Reason::kHangUp);  // end of input: the terminal is gone
    }
  }
  return ready > 0;
}

void CursesTerminal::HandleSignals() {
  signalfd_siginfo info;
  while (read(handles_->signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (info.ssi_signo) {
      case SIGINT:
        Discard();
        EndProgram(ProgramEnd::Reason::kBreak);
      case SIGTERM:
      case SIGQUIT:
        EndProgram(ProgramEnd::Reason::kTerminated);
      case SIGHUP:
        EndProgram(ProgramEnd::Reason::kHangUp);
      case SIGTSTP:
        Suspend();
        break;
      case SIGCONT:
      case SIGWINCH:
        Resized();
        break;
    }
  }
}

// Ctrl+Z: the terminal as it was, the process stopped; on resumption the whole screen
// is drawn again, at whatever size the terminal now has.
void CursesTerminal::Suspend() {
  endwin();
  raise(SIGSTOP);
  Resized();
}

void CursesTerminal::Resized() {
  winsize size;
  if (ioctl(fileno(handles_->tty), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  clearok(curscr, true);
  if (screen_ != nullptr) Draw(*screen_);
}

void ClearStandardOutput() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return;
  if (clear_screen != nullptr) putp(clear_screen);
  std::fflush(stdout);
  del_curterm(cur_term);
}

}  // namespace veldan
