// What the tests of veldan-run share: programs written as their boxes, and, where the
// tests know where veldan-run is (VELDAN_RUN_BINARY), veldan-run run as a process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "files/program_format.h"
#include "support/process.h"

namespace veldan::testing {

// Sum until zero (read numbers until a 0 comes, then output their sum and halt), right;
// wrong (BMI where BEQ belongs: it stops on a negative number only); and a program that
// never halts.
inline const std::map<int, int> kSumBoxes = {{0, 130}, {1, 330}, {2, 1007}, {3, 531},
                                            {4, 431}, {5, 700}, {7, 231}, {8, 0}};
inline const std::map<int, int> kWrongSumBoxes = {{0, 130}, {1, 330}, {2, 907}, {3, 531},
                                                 {4, 431}, {5, 700}, {7, 231}, {8, 0}};
inline const std::map<int, int> kLoopBoxes = {{0, 700}};

// The source of the right one.
inline constexpr const char* kSumSource =
    "loop: INP n\n      LDA n\n      BEQ done\n      ADD sum\n      STA sum\n"
    "      JMP loop\ndone: OUT sum\n      HLT\n      ORG 30\nn:    DAT 0\nsum:  DAT 0\n";

// Two cases of it, worth 3 points.
inline constexpr const char* kSumCases3 =
    "case sums three\ninput 5 7 -3 0\noutput 9\npoints 2\n"
    "case a lone zero\ninput 0\noutput 0\n";

// The words of a program that holds `boxes` (box, word) and 0 elsewhere.
inline ProgramWords Program(const std::map<int, int>& boxes) {
  ProgramWords words{};
  for (auto [box, word] : boxes) words[static_cast<std::size_t>(box)] = static_cast<Word>(word);
  return words;
}

#ifdef VELDAN_RUN_BINARY
// Runs veldan-run with `args`, in `directory` unless it is "", with `input` on its
// standard input.
inline ProcessResult RunVeldanRun(const std::vector<std::string>& args,
                                  const std::string& input = "",
                                  const std::string& directory = "") {
  return RunProcess(VELDAN_RUN_BINARY, args, input, directory);
}
#endif

}  // namespace veldan::testing
