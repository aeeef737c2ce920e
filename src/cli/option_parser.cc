#include "cli/option_parser.h"

#include <utility>

#include "base/text.h"

namespace veldan {

namespace {

std::string Unknown(std::string_view written) { return Join("unknown option ", Quoted(written)); }

// One argument after another, and the rule for an option that was found.
class Parser {
 public:
  Parser(std::span<const OptionSpec> options, int argc, const char* const* argv,
         CommandLine& line, std::string& error)
      : options_(options), argc_(argc), argv_(argv), line_(line), error_(error) {}

  bool Run() {
    for (next_ = 1; next_ < argc_;) {
      argument_ = next_;
      const std::string_view argument = argv_[next_++];
      if (line_.options_ended || argument.size() < 2 || argument[0] != '-') {
        line_.operands.emplace_back(argument);
      } else if (argument == "--") {
        line_.options_ended = true;
      } else if (argument.starts_with("--")) {
        if (!Long(argument)) return false;
      } else if (!Short(argument)) {
        return false;
      }
    }
    return true;
  }

 private:
  // "--name", "--name=value" or "--name value".
  bool Long(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view written = argument.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& option : options_) {
      if (written.substr(2) == option.name) spec = &option;
    }
    if (spec == nullptr) return Fail(Unknown(written));
    if (equals == std::string_view::npos) return Take(*spec, written, std::nullopt);
    if (spec->value.empty()) return Fail(Join(written, " takes no value"));
    return Take(*spec, written, argument.substr(equals + 1));
  }

  // "-x", "-xvalue", "-x value" or a run of letters that take no value, "-ab".
  bool Short(std::string_view argument) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const std::string written{'-', argument[i]};
      const OptionSpec* spec = nullptr;
      for (const OptionSpec& option : options_) {
        if (option.letter != '\0' && option.letter == argument[i]) spec = &option;
      }
      if (spec == nullptr) return Fail(Unknown(written));
      if (!spec->value.empty()) {
        const std::string_view rest = argument.substr(i + 1);
        return Take(*spec, written, rest.empty() ? std::nullopt : std::optional(rest));
      }
      if (!Take(*spec, written, std::nullopt)) return false;
    }
    return true;
  }

  // The option `spec`, as `written`, with the value that came with its argument, if any;
  // an option that takes a value and came without one takes the next argument.
  bool Take(const OptionSpec& spec, std::string_view written,
            std::optional<std::string_view> value) {
    if (line_.Has(spec.name)) return Fail(Join(written, " is given twice"));
    if (!spec.value.empty() && !value.has_value()) {
      if (next_ == argc_) return Fail(Join(written, " needs ", spec.value));
      value = argv_[next_++];
    }
    line_.options.push_back({&spec, std::string(value.value_or("")), argument_});
    return true;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  std::span<const OptionSpec> options_;
  int argc_;
  const char* const* argv_;
  int next_ = 1;
  int argument_ = 1;  // the argument being read
  CommandLine& line_;
  std::string& error_;
};

}  // namespace

const GivenOption* CommandLine::Find(std::string_view name) const {
  for (const GivenOption& option : options) {
    if (option.spec->name == name) return &option;
  }
  return nullptr;
}

const std::string* CommandLine::Value(std::string_view name) const {
  const GivenOption* option = Find(name);
  return option != nullptr ? &option->value : nullptr;
}

bool ParseCommandLine(std::span<const OptionSpec> options, int argc, const char* const* argv,
                      CommandLine& line, std::string& error) {
  CommandLine read;
  if (!Parser(options, argc, argv, read, error).Run()) return false;
  line = std::move(read);
  return true;
}

}  // namespace veldan
