// Program files named by a path, read and written with the simulator's own reader and
// safe Save (files/).
#pragma once

#include <string>

#include "files/program_format.h"

namespace veldan {

// Reads the program file at `path` into `words`. On failure returns false, `words`
// untouched, with `error` set to the reader's message ("Input past end of file"), or to
// "File not found", or to "No program in the file" for a file of 0 or 1 byte.
bool LoadProgramFile(const std::string& path, ProgramWords& words, std::string& error);

// Replaces the file at `path` by the program file of `words`, as Save does. On failure
// returns false with `error` set to the message Save would show.
bool DumpProgramFile(const std::string& path, const ProgramWords& words, std::string& error);

// Reads any file whole, for the case files. On failure returns false with `error` set as
// for a program file.
bool LoadTextFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace veldan
