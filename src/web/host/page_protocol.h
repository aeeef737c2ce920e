// What the page must know of the simulator before it runs, from the C++ that defines it:
// the screen's size and the row of the command words, where each box and register and
// the input field stand, how many numbers the transcript keeps, the largest file the
// readers take. The page's build writes it as a script module (protocol_main.cc), so that
// no script of the page holds these numbers as its own; the rest the simulator tells as
// it runs (page_messages.h). Plain C++, built natively for the tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldan {

// Each number of the module: its name and value.
std::vector<std::pair<std::string_view, double>> PageConstants();

// The module's text: an ES module that exports PageConstants, the words of the command
// row (kMenuItems) and every field's cells (kFields: { row, first, last } with `box` or
// `reg`; kInputPrompt).
std::string PageProtocolModule();

}  // namespace veldan
