#include "runner/case_file.h"

#include <climits>

#include "machine/machine.h"
#include "runner/numbers.h"
#include "runner/text.h"

namespace veldan {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The words of the arguments, apart by blanks, tabs or commas.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (IsBlank(text[i]) || text[i] == ',')) ++i;
    if (i == text.size()) return words;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != ',') ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
}

// One line of the file being read.
struct LineReader {
  std::vector<CaseFileError>& errors;
  int line;

  void Fault(std::string message) { errors.push_back({line, std::move(message)}); }

  // A number in least..greatest; false (with a fault) otherwise.
  bool Number(std::string_view word, int least, int greatest, int& value) {
    if (!ParseWholeNumber(word, INT_MIN, INT_MAX, value)) {
      Fault(Join('\'', word, "' is not a number"));
      return false;
    }
    if (value < least || value > greatest) {
      Fault(Join(word, " is outside ", least, "..", greatest));
      return false;
    }
    return true;
  }

  // Appends each word, a number in least..greatest, to `values`.
  void Numbers(const std::vector<std::string_view>& words, int least, int greatest,
               std::vector<Word>& values) {
    for (std::string_view word : words) {
      int v = 0;
      if (Number(word, least, greatest, v)) values.push_back(static_cast<Word>(v));
    }
  }
};

constexpr int kLeast16 = -32768;
constexpr int kGreatest16 = 32767;

std::optional<StopKind> StopNamed(std::string_view name) {
  for (StopKind kind : {StopKind::kHalt, StopKind::kMachine, StopKind::kLimit,
                        StopKind::kOverflow, StopKind::kInput}) {
    if (StopKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

}  // namespace

std::vector<CaseFileError> ParseCaseFile(std::string_view text, std::vector<GradingCase>& cases) {
  std::vector<CaseFileError> errors;
  GradingCase* current = nullptr;  // null before the first case and within a nameless one
  bool stop_given = false;
  bool nameless = false;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    LineReader reader{errors, line_number};
    std::size_t split = 0;
    while (split < line.size() && !IsBlank(line[split])) ++split;
    const std::string_view directive = line.substr(0, split);
    const std::string_view rest = Trim(line.substr(split));

    if (directive == "case") {
      if (rest.empty()) {
        reader.Fault("case without a name");
        current = nullptr;
        nameless = true;
        continue;
      }
      for (const GradingCase& earlier : cases) {
        if (earlier.name == rest) {
          reader.Fault(Join("case '", rest, "' is already named on line ", earlier.line));
        }
      }
      current = &cases.emplace_back();
      current->name = rest;
      current->line = line_number;
      stop_given = false;
      nameless = false;
      continue;
    }
    if (directive != "input" && directive != "output" && directive != "ac" &&
        directive != "box" && directive != "stop") {
      reader.Fault(Join("unknown directive '", directive, '\''));
      continue;
    }
    if (current == nullptr) {
      // A nameless case was reported on its own line; its directives are passed over.
      if (!nameless) reader.Fault(Join('\'', directive, "' before the first case"));
      continue;
    }

    const std::vector<std::string_view> words = Words(rest);
    if (directive == "input") {
      reader.Numbers(words, kLeastWord, kGreatestWord, current->inputs);
    } else if (directive == "output") {
      reader.Numbers(words, kLeast16, kGreatest16, current->outputs);
    } else if (directive == "ac") {
      int v = 0;
      if (words.size() != 1) {
        reader.Fault("ac takes one number");
      } else if (current->ac.has_value()) {
        reader.Fault(Join("a second ac in case '", current->name, '\''));
      } else if (reader.Number(words[0], kLeast16, kGreatest16, v)) {
        current->ac = static_cast<Word>(v);
      }
    } else if (directive == "box") {
      int box = 0;
      int v = 0;
      if (words.size() != 2) {
        reader.Fault("box takes a box number and a value");
      } else if (reader.Number(words[0], 0, kBoxCount - 1, box) &&
                 reader.Number(words[1], kLeast16, kGreatest16, v)) {
        bool again = false;
        for (const ExpectedBox& earlier : current->boxes) again = again || earlier.box == box;
        if (again) {
          reader.Fault(Join("a second box ", box, " in case '", current->name, '\''));
        } else {
          current->boxes.push_back({box, static_cast<Word>(v)});
        }
      }
    } else {
      const std::optional<StopKind> kind = words.size() == 1 ? StopNamed(words[0]) : std::nullopt;
      if (!kind.has_value()) {
        reader.Fault("stop takes one of halt, machine, limit, overflow, input");
      } else if (stop_given) {
        reader.Fault(Join("a second stop in case '", current->name, '\''));
      } else {
        current->stop = *kind;
        stop_given = true;
      }
    }
  }
  if (cases.empty() && errors.empty()) errors.push_back({0, "no case in the file"});
  return errors;
}

}  // namespace veldan
