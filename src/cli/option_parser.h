// The command lines of VELDAN's tools, read by one parser from a table of options, with
// the same rules in every tool:
//
//   --name value, --name=value   a long option and its value
//   -x value, -xvalue            a short one and its value
//   -ab                          two short options that take none
//   --                           the end of the options: what follows is operands
//   -                            an operand (a file named "-")
//
// Options may stand anywhere among the operands. An option given twice, in either form,
// is an error. The parser keeps no state between calls, so a tool may be run in-process
// as often as a test likes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldan {

struct OptionSpec {
  std::string_view name;        // the long form, without "--": "output"
  char letter = '\0';           // the short form "-o", or '\0' for none
  std::string_view value = {};  // what the option takes, for messages ("a file name");
                                // empty for an option that takes no value
};

// An option as given on the command line.
struct GivenOption {
  const OptionSpec* spec;
  std::string value;  // "" for an option that takes none
  int argument = 0;   // the index in argv of the argument it was read from
};

struct CommandLine {
  std::vector<GivenOption> options;   // in the order given, each at most once
  std::vector<std::string> operands;  // every other argument, in order
  bool options_ended = false;         // "--" ended the options

  // Whether the option of long form `name` was given.
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The value given to the option of long form `name`; nullptr when it was not given.
  const std::string* Value(std::string_view name) const;

 private:
  const GivenOption* Find(std::string_view name) const;
};

// Reads argv[1] to argv[argc - 1] (argv[0] is the program's name) as `options` describe.
// On success returns true and sets `line`. On failure returns false with `error` set to
// one line without the program's name, naming the argument as it was written:
//   "unknown option '--bogus'"      "--output needs a file name"
//   "--trace takes no value"        "-o is given twice"
bool ParseCommandLine(std::span<const OptionSpec> options, int argc, const char* const* argv,
                      CommandLine& line, std::string& error);

}  // namespace veldan
