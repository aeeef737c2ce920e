// Help mode: the command line that asks for it and the text it prints.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace veldan {

extern const std::array<std::string_view, 23> HelpText;

// The command-line text: the arguments after the program's name joined by single blanks.
std::string CommandLineText(int argc, const char* const* argv);

// True when the text, without the blanks (code 32 only) at its ends, is exactly "?".
bool IsHelpRequest(std::string_view command_line);

// Writes the 23 lines of HelpText, each ended by a line feed.
void WriteHelp(std::ostream& out);

}  // namespace veldan
