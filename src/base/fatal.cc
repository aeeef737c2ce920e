#include "base/fatal.h"

#include <cstdio>

namespace veldan {

std::string FatalMessage(std::string_view message, FatalPlace place, int box) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(place),
                static_cast<unsigned>(box) & 0xFFFFu);
  std::string line(message);
  line += " in ";
  line += "line ";
  line += "No line number in ";
  line += "module ";
  line += "VELDAN  ";
  line += " at address ";
  line += address;
  return line;
}

}  // namespace veldan
