// The program files of the page: a file the user opens from the computer is read as Load
// would read it before the page stores it, and the stored ones are told apart from
// anything else in the program directory by their names. The page keeps the files in the
// browser's storage and mirrors them into the program's current directory, where Save and
// Load find them as on any disk.
#pragma once

#include <string_view>

#include "files/program_format.h"

namespace veldan {

// What Load would make of `bytes` as a program file: "" with the first 100 numbers in
// `words`, or the message of its refusal, `words` untouched: "No program in the file" for
// 0 or 1 byte (where Load only beeps), "Device I/O error" for more than Load reads, or the
// reader's message ("Input past end of file", "Overflow").
std::string_view CheckProgramFile(std::string_view bytes, ProgramWords& words);

// The number n of a program file name "n.OBJ" (1 to 9999, as Save names them), or 0 for
// any other name.
int ProgramFileNumber(std::string_view name);

}  // namespace veldan
