// FatalError: the one way an unrecoverable failure is reported. It writes the message
// line at the cursor and ends the program (by throwing ProgramEnd, so that files are
// closed on the way out); the program's entry then pauses and restores the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/simulator.h"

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

// Writes a line end, FatalMessage(...) and a line end at the cursor, then ends the program
// with ProgramEnd::Reason::kFatal. Never returns.
[[noreturn]] void FatalError(Simulator& sim, std::string_view message, FatalPlace place, int box);

}  // namespace veldan
