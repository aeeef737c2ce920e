// The option parser of both tools: the forms an option and its value may take, where the
// options end, and the command lines it refuses.
#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldan::testing {
namespace {

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "a file name"},
    {"disassemble", 'd'},
    {"input", '\0', "a list of numbers"},
    {"help", 'h'},
};

// The command line as one text: "name=value" for each option in order, then "| operands".
std::string Parsed(std::vector<const char*> args, std::string* error = nullptr) {
  args.insert(args.begin(), "tool");
  CommandLine line;
  std::string message;
  if (!ParseCommandLine(kOptions, static_cast<int>(args.size()), args.data(), line, message)) {
    if (error != nullptr) *error = message;
    return "refused";
  }
  std::string text;
  for (const GivenOption& option : line.options) {
    text += std::string(option.spec->name) + "=" + option.value + " ";
  }
  text += "|";
  for (const std::string& operand : line.operands) text += " " + operand;
  return text;
}

TEST(OptionParser, ReadsEachFormOfAnOptionAndItsValue) {
  struct Case {
    std::vector<const char*> args;
    const char* parsed;
  };
  const Case cases[] = {
      {{}, "|"},
      {{"a.vas"}, "| a.vas"},
      {{"--output", "x.OBJ", "a.vas"}, "output=x.OBJ | a.vas"},
      {{"--output=x.OBJ", "a.vas"}, "output=x.OBJ | a.vas"},
      {{"a.vas", "-o", "x.OBJ"}, "output=x.OBJ | a.vas"},
      {{"-ox.OBJ", "a.vas"}, "output=x.OBJ | a.vas"},
      {{"--output=", "a.vas"}, "output= | a.vas"},
      {{"--output=a=b"}, "output=a=b |"},
      {{"--input", "-3,4", "p.OBJ"}, "input=-3,4 | p.OBJ"},
      {{"-dh"}, "disassemble= help= |"},
      {{"-do", "x.OBJ", "p.OBJ"}, "disassemble= output=x.OBJ | p.OBJ"},
      {{"p.OBJ", "--disassemble", "q.OBJ"}, "disassemble= | p.OBJ q.OBJ"},
      {{"-", "-o", "-"}, "output=- | -"},
      {{"--", "-d", "--output=x", "--"}, "| -d --output=x --"},
      {{"-d", "--", "-"}, "disassemble= | -"},
      // A value is taken as it stands, whatever it looks like.
      {{"-o", "--", "a.vas"}, "output=-- | a.vas"},
      {{"--output", "--", "--"}, "output=-- |"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Parsed(c.args, &error), c.parsed) << error;
  }
}

TEST(OptionParser, RefusesInOneLineNamingTheArgumentAsWritten) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=5"}, "unknown option '--bogus'"},
      {{"--out", "x"}, "unknown option '--out'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-dx"}, "unknown option '-x'"},
      {{"---"}, "unknown option '---'"},
      {{"a.vas", "-o"}, "-o needs a file name"},
      {{"--output"}, "--output needs a file name"},
      {{"-do"}, "-o needs a file name"},
      {{"--input"}, "--input needs a list of numbers"},
      {{"--help=yes"}, "--help takes no value"},
      {{"-o", "a", "-o", "b"}, "-o is given twice"},
      {{"-o", "a", "--output=b"}, "--output is given twice"},
      {{"-d", "p.OBJ", "--disassemble"}, "--disassemble is given twice"},
      {{"-dd"}, "-d is given twice"},
      {{"-h", "--help"}, "--help is given twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Parsed(c.args, &error), "refused") << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// One result, parsed into again and again as a tool run in-process would.
TEST(OptionParser, StartsAfreshEachCallAndLeavesTheResultAloneWhenItRefuses) {
  CommandLine line;
  std::string error;
  auto parse = [&](std::vector<const char*> args) {
    args.insert(args.begin(), "tool");
    return ParseCommandLine(kOptions, static_cast<int>(args.size()), args.data(), line, error);
  };
  auto shown = [&] {
    std::string text = line.Has("output") ? "output=" + *line.Value("output") : "";
    if (line.Has("disassemble")) text += " disassemble";
    for (const std::string& operand : line.operands) text += " " + operand;
    return text;
  };
  ASSERT_TRUE(parse({"-o", "x.OBJ", "a.vas"}));
  ASSERT_TRUE(parse({"-d", "p.OBJ"}));
  EXPECT_EQ(shown(), " disassemble p.OBJ");
  EXPECT_FALSE(parse({"-o", "y.OBJ", "q.OBJ", "--bogus"}));
  EXPECT_EQ(shown(), " disassemble p.OBJ");
  EXPECT_TRUE(parse({"-o", "z.OBJ"})) << error;
  EXPECT_EQ(shown(), "output=z.OBJ");
}

}  // namespace
}  // namespace veldan::testing
