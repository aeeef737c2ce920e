// The program files of the page: a file the user opens from the computer is read as Load
// would read it before the page stores it, and the stored ones are told apart from
// anything else in the program directory by their names. The page keeps the files in the
// browser's storage and mirrors them into the program's current directory, where Save and
// Load find them as on any disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/program_format.h"

namespace veldan {

// What Load would make of a program file of `size` bytes, of which `bytes` are the first
// (all of them, or enough to tell the file too large): "" with the first 100 numbers in
// `words`, or the message of its refusal, `words` untouched: TooLargeMessage for a file
// that the file reader would not read (CheckFileSize), and the program reader's for the
// bytes (ReadProgramBytes: "No program in the file" for 0 or 1 byte, where Load only
// beeps; "Input past end of file", "Overflow").
std::string CheckProgramFile(std::string_view bytes, std::uint64_t size, ProgramWords& words);

// What the page says of a file of `size` bytes that it would read whole (a source, say):
// "" when the file reader would read it (CheckFileSize), TooLargeMessage otherwise.
std::string FileSizeRefusal(std::uint64_t size);

// The number n of a program file name "n.OBJ" (IsProgramFileName), or 0 for any other
// name: what the page's storage holds as program files.
int ProgramFileNumber(std::string_view name);

// The number that the name of a file from elsewhere suggests for it: that of the program
// file name it becomes once leading zeros are dropped and the extension is written in
// capitals ("0042.obj": 42), or 0.
int NumberInName(std::string_view name);

}  // namespace veldan
