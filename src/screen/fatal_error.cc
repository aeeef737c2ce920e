#include "screen/fatal_error.h"

#include <string>

#include "base/program_end.h"

namespace veldan {

void FatalError(Console& console, std::string_view message, FatalPlace place, int box) {
  std::string line = FatalMessage(message, place, box);
  console.PrintLine("");
  console.PrintLine(line);
  EndProgram(ProgramEnd::Reason::kFatal, line);
}

}  // namespace veldan
