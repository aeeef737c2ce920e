// The Save and Load commands: the 100 boxes to and from the program file "n.OBJ" in the
// simulator's ProgramDirectory, asked for at the file-number prompt. PC, AC, SP and the
// fields are neither saved nor restored. A failure is reported on row 24, and loses
// nothing: the boxes and the disk stay as they were.
#pragma once

#include <string>

#include "command/simulator.h"
#include "files/program_format.h"

namespace veldan {

// The file-number prompt in the input field of row 23: clears a standing file message,
// shows "file#>" in reverse video in place of "input>" and reads a number in the input
// field (ReadNumber), then puts "input>" back; the field keeps showing the number.
// REQUIRES: PendingKey is empty. Returns the file name "n.OBJ" when the entry ended with
// Enter and n > 0, and "" otherwise. PendingKey holds the key that ended the entry.
std::string AskFileName(Simulator& sim);

// Asks for a file number (AskFileName) and writes the 100 boxes to that file, replacing
// any earlier one without a question (docs/program-files.md gives the bytes).
// REQUIRES: PendingKey is empty; it holds the key that ended the prompt afterwards.
// A cancelled prompt touches no file. On failure the boxes and the disk are unchanged
// (an earlier file intact, no temporary file left) and the failure is reported on row 24
// with a beep.
void SaveProgram(Simulator& sim);

// Asks for a file number (AskFileName), reads and converts the first 100 numbers of that
// file, and only then stores them into boxes 00 to 99 in order with StoreBox, as read
// (values outside -999..9999 included).
// REQUIRES: PendingKey is empty; it holds the key that ended the prompt afterwards.
// A cancelled prompt touches no file. A missing file, or one of 0 or 1 byte, only beeps.
// On any other failure nothing is stored and the failure is reported on row 24 with a
// beep. Load never creates, changes or removes a file.
void LoadProgram(Simulator& sim);

// Stores `words` into boxes 00 to 99 in order with StoreBox, as Load stores what it read
// (values outside -999..9999 included); PC, AC and SP stay.
void StoreProgram(Simulator& sim, const ProgramWords& words);

}  // namespace veldan
