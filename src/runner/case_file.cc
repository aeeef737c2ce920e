#include "runner/case_file.h"

#include <climits>
#include <map>

#include "base/shown_text.h"
#include "base/text.h"
#include "machine/machine.h"
#include "runner/numbers.h"

namespace veldan {

namespace {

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
  std::vector<Diagnostic>& errors;
  int line;

  void Fault(std::string message) { errors.push_back({line, 0, std::move(message)}); }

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

// Whether `word` may end a block ("<<WORD"): letters, digits, '_' and '-'.
bool IsBlockMark(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!fits) return false;
  }
  return true;
}

// The next line of `text`, taken off it, without its LF or the CR of a CR LF.
std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);  // of CR LF, or ending the file
  return line;
}

// A mark that no line of `lines` is, blanks aside: "END", or "END2", "END3"...
std::string BlockMarkFor(const std::vector<std::string_view>& lines) {
  for (int n = 1;; ++n) {
    const std::string mark = n == 1 ? std::string("END") : Join("END", n);
    bool used = false;
    for (std::string_view line : lines) used = used || TrimBlanks(line) == mark;
    if (!used) return mark;
  }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<Diagnostic> ParseExercise(std::string_view text, Exercise& exercise) {
  std::vector<GradingCase>& cases = exercise.cases;
  std::vector<Diagnostic> errors;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (LooksLikeUtf16(text)) return {{0, 0, "UTF-16 text; save the case file as UTF-8"}};
  if (LoneCrLineEnd(text) != std::string_view::npos) {
    return {{0, 0, "the lines end in CR alone; save the case file with LF or CR LF line ends"}};
  }

  // Each name, as a piece of `text`, and the line of its case.
  std::map<std::string_view, int> names;
  GradingCase* current = nullptr;  // null before the first case and within a nameless one
  bool stop_given = false;
  bool points_given = false;
  bool nameless = false;
  bool any_case = false;  // a case directive has come, named or not
  bool title_given = false;
  bool text_given = false;
  bool source_given = false;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    std::string_view line = TakeLine(text);
    LineReader reader{errors, line_number};
    if (line.find('\r') != std::string_view::npos) {
      reader.Fault("a CR inside the line; lines end in LF or CR LF");
      continue;
    }
    line = TrimBlanks(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    std::size_t split = 0;
    while (split < line.size() && !IsBlank(line[split])) ++split;
    const std::string_view directive = line.substr(0, split);
    const std::string_view rest = TrimBlanks(line.substr(split));

    if (directive == "title" || directive == "text" || directive == "source") {
      std::string value;
      bool good = true;
      if (rest.starts_with("<<") && directive != "title") {
        // A block: the lines up to the one that is the mark alone, as they are.
        const std::string_view mark = TrimBlanks(rest.substr(2));
        if (!IsBlockMark(mark)) {
          reader.Fault(Join(directive, " <<: a word of letters, digits, _ or - follows <<"));
          continue;
        }
        const int opening = line_number;
        const std::size_t faults_before = errors.size();  // the block's own faults follow
        bool ended = false;
        std::vector<std::string_view> lines;
        while (!text.empty()) {
          ++line_number;
          const std::string_view block_line = TakeLine(text);
          if (TrimBlanks(block_line) == mark) {
            ended = true;
            break;
          }
          if (block_line.find('\r') != std::string_view::npos) {
            errors.push_back({line_number, 0, "a CR inside the line; lines end in LF or CR LF"});
            good = false;
          }
          lines.push_back(block_line);
        }
        if (!ended) {
          // On the opening line, before the faults of the lines the block took.
          errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(faults_before),
                        {opening, 0, Join("no line '", mark, "' ends the ", directive, " begun here")});
          continue;
        }
        for (std::size_t k = 0; k < lines.size(); ++k) {
          if (k > 0) value += '\n';
          value += lines[k];
        }
        if (directive == "source" && !lines.empty()) value += '\n';
      } else if (rest.empty()) {
        reader.Fault(directive == "title"
                         ? std::string("title without a text")
                         : Join(directive, " takes a line, or <<WORD and the lines up to WORD"));
        continue;
      } else {
        value = rest;
        if (directive == "source") value += '\n';
      }
      bool& given = directive == "title" ? title_given
                    : directive == "text" ? text_given
                                          : source_given;
      std::string& part = directive == "title" ? exercise.about.title
                          : directive == "text" ? exercise.about.text
                                                : exercise.about.source;
      if (any_case) {
        reader.Fault(Join(directive, " belongs before the first case"));
      } else if (given) {
        reader.Fault(Join("a second ", directive));
      } else if (good) {
        given = true;
        part = std::move(value);
      }
      continue;
    }

    if (directive == "case") {
      any_case = true;
      if (rest.empty()) {
        reader.Fault("case without a name");
        current = nullptr;
        nameless = true;
        continue;
      }
      const auto [earlier, added] = names.try_emplace(rest, line_number);
      if (!added) {
        reader.Fault(Join("case '", rest, "' is already named on line ", earlier->second));
      }
      current = &cases.emplace_back();
      current->name = rest;
      current->line = line_number;
      stop_given = false;
      points_given = false;
      nameless = false;
      continue;
    }
    if (directive != "input" && directive != "output" && directive != "ac" &&
        directive != "box" && directive != "stop" && directive != "points" &&
        directive != "steps" && directive != "read-all" && directive != "hint" &&
        directive != "hidden") {
      reader.Fault(Join("unknown directive '", directive, '\''));
      continue;
    }
    if (current == nullptr) {
      // A nameless case was reported on its own line; its directives are passed over.
      if (!nameless) reader.Fault(Join('\'', directive, "' before the first case"));
      continue;
    }

    if (directive == "read-all" || directive == "hidden") {
      bool& flag = directive == "read-all" ? current->read_all : current->hidden;
      if (!rest.empty()) {
        reader.Fault(Join(directive, " takes nothing after it"));
      } else if (flag) {
        reader.Fault(Join("a second ", directive, " in case '", current->name, '\''));
      } else {
        flag = true;
      }
      continue;
    }
    if (directive == "hint") {
      if (rest.empty()) {
        reader.Fault("hint without a text");
      } else if (!current->hint.empty()) {
        reader.Fault(Join("a second hint in case '", current->name, '\''));
      } else {
        current->hint = rest;
      }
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
    } else if (directive == "points") {
      int v = 0;
      if (words.size() != 1) {
        reader.Fault("points takes one number");
      } else if (points_given) {
        reader.Fault(Join("a second points in case '", current->name, '\''));
      } else if (reader.Number(words[0], 0, kMostPoints, v)) {
        current->points = v;
        points_given = true;
      }
    } else if (directive == "steps") {
      std::uint64_t limit = 0;
      if (words.size() != 1 || !ParseStepLimit(words[0], limit)) {
        reader.Fault(Join("steps takes a whole number from 1, not '", rest, '\''));
      } else if (current->steps.has_value()) {
        reader.Fault(Join("a second steps in case '", current->name, '\''));
      } else {
        current->steps = limit;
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
  if (cases.empty() && errors.empty()) errors.push_back({0, 0, "no case in the file"});
  return errors;
}

std::vector<Diagnostic> ParseCaseFile(std::string_view text, std::vector<GradingCase>& cases) {
  Exercise exercise;
  exercise.cases = std::move(cases);
  std::vector<Diagnostic> faults = ParseExercise(text, exercise);
  cases = std::move(exercise.cases);
  return faults;
}

bool GradingCase::SameAs(const GradingCase& other) const {
  return name == other.name && inputs == other.inputs && outputs == other.outputs &&
         ac == other.ac && boxes == other.boxes && stop == other.stop &&
         points == other.points && steps == other.steps && read_all == other.read_all &&
         hint == other.hint && hidden == other.hidden;
}

std::string CaseFileFaultText(std::string_view file, const std::vector<Diagnostic>& faults) {
  std::string text;
  for (const Diagnostic& fault : faults) {
    text += ShownText(DiagnosticText(file, "", fault));
    text += '\n';
  }
  return text;
}

std::string CaseFileText(const std::vector<GradingCase>& cases) {
  std::string text;
  auto numbers = [&](std::string_view directive, const std::vector<Word>& values) {
    if (values.empty()) return;
    text += directive;
    for (Word v : values) text += Join(' ', v);
    text += '\n';
  };
  for (const GradingCase& c : cases) {
    if (!text.empty()) text += '\n';
    text += Join("case ", c.name, '\n');
    numbers("input", c.inputs);
    numbers("output", c.outputs);
    if (c.ac.has_value()) text += Join("ac ", *c.ac, '\n');
    for (const ExpectedBox& box : c.boxes) text += Join("box ", box.box, ' ', box.value, '\n');
    if (c.stop != StopKind::kHalt) text += Join("stop ", StopKindName(c.stop), '\n');
    if (c.points != 1) text += Join("points ", c.points, '\n');
    if (c.steps.has_value()) text += Join("steps ", *c.steps, '\n');
    if (c.read_all) text += "read-all\n";
    if (!c.hint.empty()) text += Join("hint ", c.hint, '\n');
    if (c.hidden) text += "hidden\n";
  }
  return text;
}

std::string ExerciseFileText(const Exercise& exercise) {
  const ExerciseText& about = exercise.about;
  std::string text;
  auto block = [&](std::string_view directive, std::vector<std::string_view> lines) {
    const std::string mark = BlockMarkFor(lines);
    text += Join(directive, " <<", mark, '\n');
    for (std::string_view line : lines) text += Join(line, '\n');
    text += Join(mark, '\n');
  };
  if (!about.title.empty()) text += Join("title ", about.title, '\n');
  if (!about.text.empty()) block("text", SplitLines(about.text));
  if (!about.source.empty()) {
    std::string_view source = about.source;
    if (source.ends_with('\n')) source.remove_suffix(1);
    block("source", SplitLines(source));
  }
  if (!text.empty()) text += '\n';
  return text + CaseFileText(exercise.cases);
}

}  // namespace veldan
