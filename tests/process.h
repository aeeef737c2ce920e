// Runs a program as a process, as a user at a shell would: arguments, standard input and
// a working directory in; standard output, standard error and the exit status out.
#pragma once

#include <string>
#include <vector>

namespace veldan::testing {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when the process did not exit by itself
  std::string out;
  std::string err;
};

// Runs `program` with `args`, in `directory` unless it is "", with `input` on its standard
// input, and collects what it writes until it ends. A failure to start it fails the test.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "", const std::string& directory = "");

}  // namespace veldan::testing
