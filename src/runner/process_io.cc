#include "runner/process_io.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace veldan {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

EndingSignals::EndingSignals() {
  sigemptyset(&held_);
  for (int signal : kEndingSignals) {
    struct sigaction action;
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&held_, signal);
    }
  }
  if (::sigprocmask(SIG_BLOCK, &held_, nullptr) != 0) {
    sigemptyset(&held_);
    return;
  }
  fd_ = ::signalfd(-1, &held_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {  // then they are delivered as ever
    ::sigprocmask(SIG_UNBLOCK, &held_, nullptr);
    sigemptyset(&held_);
  }
}

EndingSignals::~EndingSignals() {
  if (fd_ >= 0) ::close(fd_);
  ::sigprocmask(SIG_UNBLOCK, &held_, nullptr);
}

bool EndingSignals::Came() {
  if (which_ != 0) return true;
  if (fd_ < 0) return false;
  signalfd_siginfo info;
  if (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    which_ = static_cast<int>(info.ssi_signo);
  }
  return which_ != 0;
}

void EndingSignals::EndByIt() {
  std::signal(which_, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, which_);
  ::raise(which_);  // held back until the mask lets it through
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
  std::_Exit(128 + which_);  // only if the signal did not end the process
}

void PrintedOutput::Put(Word value) {
  if (trace_ != nullptr) std::fflush(trace_);
  char line[8];
  char* end = std::to_chars(line, line + sizeof line - 1, value).ptr;
  *end++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(end - line), out_);
  pending_ = true;
  if (trace_ != nullptr) Flush();
}

bool PrintedOutput::Checkpoint() {
  if (pending_) Flush();
  return !signals_.Came();
}

void PrintedOutput::Flush() {
  std::fflush(out_);
  pending_ = false;
}

DescriptorInput::DescriptorInput(int fd, PrintedOutput& output, EndingSignals& signals)
    : fd_(fd), output_(output), signals_(signals) {
  struct stat status;
  seekable_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
              ::lseek(fd, 0, SEEK_CUR) != -1;
}

DescriptorInput::~DescriptorInput() {
  if (seekable_ && next_ < block_.size()) {
    ::lseek(fd_, -static_cast<off_t>(block_.size() - next_), SEEK_CUR);
  }
}

bool DescriptorInput::WaitForByte() {
  pollfd waits[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const nfds_t count = signals_.fd() >= 0 ? 2 : 1;
  // Before a wait, the run's outputs so far go out: the user may be reading them.
  if (::poll(waits, count, 0) == 0) {
    output_.Flush();
    while (::poll(waits, count, -1) < 0 && errno == EINTR) {
    }
  }
  return count == 1 || (waits[1].revents & POLLIN) == 0 || !signals_.Came();
}

int DescriptorInput::Get() {
  if (ended_) return -1;
  if (seekable_) {
    if (next_ == block_.size()) {
      block_.resize(1 << 16);
      ssize_t n;
      do {
        n = ::read(fd_, block_.data(), block_.size());
      } while (n < 0 && errno == EINTR);
      block_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      next_ = 0;
      if (n <= 0) {
        ended_ = true;
        return -1;
      }
    }
    return static_cast<unsigned char>(block_[next_++]);
  }
  for (;;) {
    if (!WaitForByte()) {
      ended_ = true;
      return -1;
    }
    unsigned char byte;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    ended_ = true;  // the end, or an error: no more numbers either way
    return -1;
  }
}

}  // namespace veldan
