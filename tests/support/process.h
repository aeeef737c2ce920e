// Runs a program as a process, as a user at a shell would: arguments, standard input and
// a working directory in; standard output, standard error and the exit status out.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace veldan::testing {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when the process did not exit by itself
  int signal = 0;   // the signal that ended it, or 0
  long peak_kib = 0;  // the most memory it held at once (ru_maxrss), in KiB
  std::string out;
  std::string err;
};

// Runs `program` with `args`, in `directory` unless it is "", with `input` on its standard
// input, and collects what it writes until it ends. A failure to start it fails the test.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "", const std::string& directory = "");

// A program started as a process and left running, as a user at a shell would leave it:
// the test writes to its standard input, reads its standard output as it comes, and
// sends it signals. Standard error is read at the end, or as far as the test asks.
// SIGTERM, SIGINT and SIGHUP start with their default actions, none blocked.
class RunningProcess {
 public:
  RunningProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory = "");
  // Kills the process if it still runs.
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  // Writes `bytes` to its standard input, all of them.
  void Write(std::string_view bytes);
  // Reads its standard output until what was read holds `text`; false when the output
  // ends first. Waits as long as that takes.
  bool ReadOutputUntil(std::string_view text);
  // The same with its standard error.
  bool ReadErrorUntil(std::string_view text);
  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // Writes `input` to its standard input and closes it, reads its standard output and
  // error to their ends meanwhile and waits for it to end. The output holds all that was
  // read before too.
  ProcessResult Finish(std::string_view input = {});

 private:
  // Reads `fd` onto `read` until `read` holds `text`; false when `fd` ends first.
  static bool ReadUntil(int fd, std::string& read, std::string_view text);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  ProcessResult result_;
};

}  // namespace veldan::testing
