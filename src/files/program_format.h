// The program file: its name and its bytes, as Save writes them and Load reads them.
// Pure; docs/program-files.md describes the format.
//
//   bytes 6k .. 6k+3   box k in four characters, right-aligned: "   7", "  -5", "9999"
//   bytes 6k+4, 6k+5   CR LF                                (600 bytes for 100 boxes)
#pragma once

#include <string>
#include <string_view>

#include "files/file_error.h"
#include "machine/machine_state.h"

namespace veldan {

using ProgramWords = decltype(MachineState::Memory);

// The smallest and largest file number: "1.OBJ" to "9999.OBJ".
inline constexpr int kFirstFileNumber = 1;
inline constexpr int kLastFileNumber = 9999;

// REQUIRES: kFirstFileNumber <= n <= kLastFileNumber. The name of program file n: its
// decimal digits, without sign or leading zero, and ".OBJ": "12.OBJ".
std::string ProgramFileName(int n);

// Whether `name` is one that Load can find: ProgramFileName(n) for some n in
// kFirstFileNumber..kLastFileNumber ("12.OBJ"; not "012.OBJ", "12.obj" or "12").
bool IsProgramFileName(std::string_view name);

// The file Save writes for `words`: for each box in order, its "####" rendering and CR LF.
// A value outside -999..9999 is written "%" and the whole value ("%10000"), which makes its
// line longer. Nothing else: no header, no end-of-file byte.
std::string ProgramText(const ProgramWords& words);

// Reads the first 100 numbers of a program file (ReadFileNumber) into `words`, the first
// into box 00; what follows the 100th is not read.
// On success returns kNone. On failure (kPastEnd, kOverflow) `words` is untouched.
FileError ReadProgram(std::string_view file, ProgramWords& words);

// Reads the whole bytes of a program file as Load takes them: kNoProgram for a file of 0 or
// 1 byte, else ReadProgram.
FileError ReadProgramBytes(std::string_view file, ProgramWords& words);

// What most likely made ReadProgram find `file` too short (kPastEnd), for a line after the
// message when the cause is plain; "" when it is not:
//   "this looks like an assembler source: assemble it with veldan-asm"
//       for text whose lines hold mnemonics or ";" comments;
//   "the file has LF line ends; program files end each line with CR LF"
//       for a file with LF line ends and no CR.
std::string_view PastEndHint(std::string_view file);

}  // namespace veldan
