// The program files of the page: a file the user opens from the computer is stored as a
// program file, to be loaded with L as any other; the stored ones are offered for download.
// The files live in a directory as on any disk (on the page: the browser's storage,
// mounted as the current directory).
#pragma once

#include <string>
#include <string_view>

namespace veldan {

// Stores `bytes` as program file n ("n.OBJ") in `directory`, replacing one of that number
// safely (ReplaceFile). The bytes are stored as they are; Load judges them.
// Returns "" on success, or the message to show: for a number outside 1..9999, for more
// bytes than Load would read, or for a failure of the file system.
std::string_view StoreProgramFile(const std::string& directory, int n, std::string_view bytes);

// The number n of a program file name "n.OBJ" (1 to 9999, as Save names them), or 0 for
// any other name.
int ProgramFileNumber(std::string_view name);

}  // namespace veldan
