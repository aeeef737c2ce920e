// The file-number prompt that Save and Load open in the input field of row 23.
#pragma once

#include <string>

#include "base/simulator.h"

namespace veldan {

// Clears a standing file message, shows "file#>" in reverse video in place of "input>"
// and reads a number in the input field (ReadNumber), then puts "input>" back; the field
// keeps showing the number.
// REQUIRES: PendingKey is empty. Returns the file name "n.OBJ" when the entry ended with
// Enter and n > 0, and "" otherwise. PendingKey holds the key that ended the entry.
std::string AskFileName(Simulator& sim);

}  // namespace veldan
