// The program's entry: help mode, or the simulator on the controlling terminal.
#pragma once

namespace veldan {

// Runs VELDAN with the given command line and returns the exit status.
int RunVeldan(int argc, const char* const* argv);

}  // namespace veldan
