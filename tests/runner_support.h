// What the tests of veldan-run share: programs written as their boxes, and veldan-run
// run as a process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "files/program_format.h"
#include "process.h"

namespace veldan::testing {

// The words of a program that holds `boxes` (box, word) and 0 elsewhere.
inline ProgramWords Program(const std::map<int, int>& boxes) {
  ProgramWords words{};
  for (auto [box, word] : boxes) words[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  return words;
}

// Runs veldan-run with `args`, in `directory` unless it is "", with `input` on its
// standard input.
inline ProcessResult RunVeldanRun(const std::vector<std::string>& args,
                                  const std::string& input = "",
                                  const std::string& directory = "") {
  return RunProcess(VELDAN_RUN_BINARY, args, input, directory);
}

}  // namespace veldan::testing
