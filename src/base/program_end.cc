#include "base/program_end.h"

#include <utility>

namespace veldan {

void EndProgram(ProgramEnd::Reason reason, std::string message) {
  throw ProgramEnd{reason, std::move(message)};
}

}  // namespace veldan
