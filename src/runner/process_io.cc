#include "runner/process_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

SignalWatch::SignalWatch(EndingSignals& signals, std::function<void()> came) {
  if (signals.fd() < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this, &signals, came = std::move(came)] {
    pollfd fds[] = {{signals.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (signals.Came()) {
        came();
        return;
      }
    }
  });
}

SignalWatch::~SignalWatch() {
  if (thread_.joinable()) {
    const char wake = 0;
    while (::write(wake_[1], &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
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
  if (::fstat(fd, &status) != 0) return;
  if (S_ISREG(status.st_mode) && ::lseek(fd, 0, SEEK_CUR) != -1) {
    kind_ = Kind::kFile;
  } else if (S_ISFIFO(status.st_mode) && ::pipe2(look_, O_CLOEXEC) == 0) {
    kind_ = Kind::kPipe;
  }
}

DescriptorInput::~DescriptorInput() {
  if (kind_ == Kind::kFile && next_ < block_.size()) {
    ::lseek(fd_, -static_cast<off_t>(block_.size() - next_), SEEK_CUR);
  }
  if (kind_ == Kind::kPipe) {
    TakeGiven();
    ::close(look_[0]);
    ::close(look_[1]);
  }
}

bool DescriptorInput::WaitForBytes() {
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

void DescriptorInput::TakeGiven() {
  char taken[4096];
  std::size_t left = next_;
  while (left > 0) {
    const ssize_t n = ::read(fd_, taken, std::min(left, sizeof taken));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left -= static_cast<std::size_t>(n);
  }
  block_.erase(0, next_);
  next_ = 0;
}

bool DescriptorInput::NextBlock() {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  if (kind_ == Kind::kFile) {
    block_.resize(kBlock);
    ssize_t n;
    do {
      n = ::read(fd_, block_.data(), block_.size());
    } while (n < 0 && errno == EINTR);
    block_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    next_ = 0;
    return n > 0;
  }
  // A pipe: every byte looked at has been given; take them, and look further.
  TakeGiven();
  for (;;) {
    if (!WaitForBytes()) return false;
    const ssize_t n = ::tee(fd_, look_[1], kBlock, SPLICE_F_NONBLOCK);
    if (n == 0) return false;  // the end: no writer and nothing left
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    block_.resize(static_cast<std::size_t>(n));
    std::size_t got = 0;
    while (got < block_.size()) {
      const ssize_t r = ::read(look_[0], block_.data() + got, block_.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }
}

int DescriptorInput::Get() {
  if (ended_) return -1;
  if (kind_ != Kind::kOther) {
    if (next_ == block_.size() && !NextBlock()) {
      ended_ = true;
      return -1;
    }
    return static_cast<unsigned char>(block_[next_++]);
  }
  for (;;) {
    if (!WaitForBytes()) {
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
