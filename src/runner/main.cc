#include <csignal>
#include <cstdio>

#include "runner/runner.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail with a message (and no file left half written)
  // rather than end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return veldan::RunRunner(argc, argv, stdin, stdout, stderr);
}
