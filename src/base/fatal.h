// The message line of an unrecoverable failure, as FatalError writes it on the screen
// (screen/fatal_error.h) and the runner prints it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veldan {

// Where a fatal error came from: the "at address SSSS:OOOO" of the message. SSSS is the
// place in VELDAN below; OOOO is the box of the instruction that failed, so that a
// student can find it.
enum class FatalPlace : std::uint16_t {
  kAddImmediate = 0x0001,  // ADD #: AC plus the next box
  kSubImmediate = 0x0002,  // SUB #: AC minus the next box
  kAdd = 0x0003,           // ADD: AC plus box AA
  kSubtract = 0x0004,      // SUB: AC minus box AA
  kIncrement = 0x0005,     // INC: box AA plus one
  kDecrement = 0x0006,     // DEC: box AA minus one
};

// The message line: message, " in line No line number in module VELDAN   at address "
// and the place as SSSS:OOOO in upper-case hexadecimal.
std::string FatalMessage(std::string_view message, FatalPlace place, int box);

}  // namespace veldan
