#include "support/terminal_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <thread>

#include <vterm.h>

extern char** environ;

namespace veldan::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// How long one read waits before the caller looks at the screen and the clock again.
constexpr std::chrono::milliseconds kSlice{50};

// Variables the child gets from the launch, never from the test run.
bool IsReplacedVariable(std::string_view entry) {
  return entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=") ||
         entry.starts_with("LC_") || entry.starts_with("TERM=");
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsIndexed(const VTermColor& colour, int index) {
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == index;
}

// The exit code, or 128 + the signal number, as a shell reports it.
int ExitCode(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CursorPosition& position) {
  return out << "row " << position.row << " column " << position.column;
}

TerminalHarness::TerminalHarness(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalHarness::ForwardReply, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalHarness::~TerminalHarness() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (pipe_ >= 0) close(pipe_);
  vterm_free(vterm_);
}

void TerminalHarness::Start(const Launch& launch) {
  ASSERT_LT(pid_, 0) << "the harness runs one child at a time";

  // Everything the child needs is built before the fork: between fork and exec it
  // only moves descriptors.
  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!IsReplacedVariable(*entry)) env.emplace_back(*entry);
  }
  env.push_back("TERM=" + launch.terminal_type);
  env.insert(env.end(), launch.env.begin(), launch.env.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int output_fd = -1;
  int pipe_fds[2] = {-1, -1};
  if (launch.output == Launch::Output::kFile) {
    output_fd = open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(output_fd, 0) << launch.output_file << ": " << std::strerror(errno);
  } else if (launch.output == Launch::Output::kPipe) {
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0) << std::strerror(errno);
    output_fd = pipe_fds[1];
  }
  int input_fd = -1;
  if (launch.input_from_null) {
    input_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input_fd, 0) << std::strerror(errno);
  }

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // dup2 leaves the new descriptor open across exec.
    if (output_fd >= 0) dup2(output_fd, STDOUT_FILENO);
    if (input_fd >= 0) dup2(input_fd, STDIN_FILENO);
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    const char message[] = "exec failed\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  int fork_error = errno;
  if (output_fd >= 0) close(output_fd);
  if (input_fd >= 0) close(input_fd);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    FAIL() << "forkpty: " << std::strerror(fork_error);
  }
  // Later children must not hold this terminal open.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  pid_ = pid;
  master_ = master;
  terminal_ended_ = false;
  pipe_ = pipe_fds[0];
}

void TerminalHarness::Send(std::string_view bytes) {
  ASSERT_GE(master_, 0) << "the terminal is closed";
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "typing at the terminal: " << std::strerror(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool TerminalHarness::Pump(std::chrono::milliseconds timeout) {
  bool first = true;
  for (;;) {
    pollfd fds[2];
    int count = 0;
    int master_slot = -1;
    int pipe_slot = -1;
    if (master_ >= 0 && !terminal_ended_) {
      master_slot = count;
      fds[count++] = {master_, POLLIN, 0};
    }
    if (pipe_ >= 0) {
      pipe_slot = count;
      fds[count++] = {pipe_, POLLIN, 0};
    }
    if (count == 0) return false;
    int ready = poll(fds, static_cast<nfds_t>(count), first ? static_cast<int>(timeout.count()) : 0);
    first = false;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;

    char buffer[65536];
    if (master_slot >= 0 && fds[master_slot].revents != 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        transcript_.append(buffer, static_cast<std::size_t>(n));
        vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        terminal_ended_ = true;  // EIO: no process has the terminal open any more
      }
    }
    if (pipe_slot >= 0 && fds[pipe_slot].revents != 0) {
      ssize_t n = read(pipe_, buffer, sizeof buffer);
      if (n > 0) {
        piped_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(pipe_);
        pipe_ = -1;
      }
    }
  }
}

::testing::AssertionResult TerminalHarness::WaitFor(const std::function<bool()>& holds,
                                                    std::string_view what,
                                                    std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (holds()) return ::testing::AssertionSuccess();
    Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (!Pump(std::min(left, kSlice))) {
      if (holds()) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << "waited for " << what << ", but the terminal has no writer left\n"
             << Dump();
    }
  }
  return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what
                                       << "\n"
                                       << Dump();
}

::testing::AssertionResult TerminalHarness::WaitForRow(int row, std::string_view text,
                                                       std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << "row " << row << " to read \"" << text << '"';
  return WaitFor([&] { return Row(row) == text; }, what.str(), timeout);
}

::testing::AssertionResult TerminalHarness::WaitForCursor(CursorPosition position,
                                                          std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << "the cursor at " << position;
  return WaitFor([&] { return Cursor() == position; }, what.str(), timeout);
}

int TerminalHarness::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) {
    ADD_FAILURE() << "no child to wait for";
    return -1;
  }
  Clock::time_point deadline = Clock::now() + timeout;
  int exit_code = -1;
  bool reaped = false;
  // Reads to the terminal's end of file, so that the screen shows the child's last
  // bytes, and reaps the child on the way.
  while (Clock::now() < deadline) {
    if (!reaped) {
      int status;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped = true;
        exit_code = ExitCode(status);
        pid_ = -1;
      }
    }
    bool more = Pump(kSlice);
    if (reaped && !more) return exit_code;
    if (!more) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (reaped) {
    ADD_FAILURE() << "the child ended (status " << exit_code
                  << "), but something still holds the terminal open";
    return exit_code;
  }
  ADD_FAILURE() << "the child did not end within " << timeout.count() << " ms\n" << Dump();
  kill(pid_, SIGKILL);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return -1;
}

void TerminalHarness::Signal(int signal_number) {
  ASSERT_GT(pid_, 0) << "no child to signal";
  ASSERT_EQ(kill(pid_, signal_number), 0) << std::strerror(errno);
}

void TerminalHarness::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  if (master_ < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0) << std::strerror(errno);
}

void TerminalHarness::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  terminal_ended_ = true;
}

void TerminalHarness::Emulate(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void TerminalHarness::ForwardReply(const char* bytes, std::size_t length, void* harness) {
  // Answers to the child's queries (cursor position, device attributes).
  auto* self = static_cast<TerminalHarness*>(harness);
  if (self->master_ < 0) return;
  while (length > 0) {
    ssize_t n = write(self->master_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

std::string TerminalHarness::Row(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide one
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(text, cell.chars[i]);
    }
  }
  return text;
}

std::string TerminalHarness::ReverseMap(int row) const {
  std::string map;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    bool dark_on_light = IsIndexed(cell.fg, 0) && IsIndexed(cell.bg, 7);
    map += (cell.attrs.reverse != 0) != dark_on_light ? '#' : ' ';
  }
  return map;
}

CursorPosition TerminalHarness::Cursor() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

std::string TerminalHarness::Dump() const {
  std::ostringstream out;
  out << "screen (" << rows_ << " x " << columns_ << "), cursor at " << Cursor() << ":\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << " |" << Row(row) << "|\n";
    std::string map = ReverseMap(row);
    if (map.find('#') != std::string::npos) out << "rv |" << map << "|\n";
  }
  return out.str();
}

}  // namespace veldan::e2e
