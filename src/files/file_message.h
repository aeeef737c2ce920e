// The message that reports a failed Save or Load. It stands on row 24 from column 1, in
// cells the frame leaves blank, until the next file prompt clears it.
#pragma once

#include "base/simulator.h"
#include "files/file_error.h"

namespace veldan {

// REQUIRES: error != kNone. Shows the message of `error` on row 24 in normal colours,
// in place of any earlier one, and beeps.
void ReportFileFailure(Simulator& sim, FileError error);

// Blanks the cells of the message on row 24, if one stands there.
void ClearFileMessage(Simulator& sim);

}  // namespace veldan
