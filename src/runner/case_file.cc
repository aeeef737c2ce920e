#include "runner/case_file.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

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

// Writes `lines` as a block of `directive` ("text <<END", the lines, "END").
void WriteBlock(std::string& text, std::string_view directive,
                const std::vector<std::string_view>& lines) {
  const std::string mark = BlockMarkFor(lines);
  text += Join(directive, " <<", mark, '\n');
  for (std::string_view line : lines) text += Join(line, '\n');
  text += Join(mark, '\n');
}

class CaseFileReader;

// Where a directive may stand.
enum class Place {
  kBeforeCases,  // before the first case: what an exercise says besides its cases
  kInCase,       // in a case, after its "case" line
  kAnywhere,     // "case" itself
};

// A directive of the case file: how it is read and how it is written back. Every
// directive is one entry of kDirectives.
struct Directive {
  std::string_view name;
  Place place;
  bool once;  // given at most once: in its case, or before the cases
  // Reads the rest of the directive's line (blanks trimmed) and stores what it says;
  // returns whether it stored it. Reports each fault of the line (CaseFileReader::Fault).
  bool (*read)(CaseFileReader& reader, std::string_view rest);
  // Writes the directive's lines for what `about` or `c` holds (nothing for a value left
  // as it is unless told), as read() reads them back.
  void (*write)(const ExerciseText& about, const GradingCase& c, std::string& text);
};

// A case file being read, line by line, for the directives' read().
class CaseFileReader {
 public:
  CaseFileReader(std::string_view text, Exercise& exercise) : text_(text), exercise_(exercise) {}

  std::vector<Diagnostic> Read();

  // What the directives read into: the case being read, and the exercise's text.
  GradingCase& Case() { return *current_; }
  ExerciseText& About() { return exercise_.about; }
  std::string_view directive() const { return directive_->name; }

  // A fault of the directive's line.
  void Fault(std::string message) { FaultAt(directive_line_, std::move(message)); }

  // Whether the directive being read may store its value: false, with a fault, when it
  // belongs before the first case and a case has come, or when it is given at most once
  // and was given already.
  bool MayStore();

  // A number in least..greatest; false (with a fault) otherwise.
  bool Number(std::string_view word, int least, int greatest, int& value);

  // Appends each word, a number in least..greatest, to `values`.
  void Numbers(std::string_view rest, int least, int greatest, std::vector<Word>& values);

  // Takes the lines after this one, as they are, up to the one that is `mark` alone,
  // which ends the block, into `lines`; false (a fault) when no line ends it. A line
  // that holds a CR is a fault, and makes `clean` false.
  bool Block(std::string_view mark, std::vector<std::string_view>& lines, bool& clean);

  // Starts a case named `name` ("" for a case without a name, a fault).
  void StartCase(std::string_view name);

 private:
  void FaultAt(int line, std::string message) { faults_.push_back({line, 0, std::move(message)}); }
  // The directive named `name` for where the reader stands: before the cases or in one.
  static const Directive* Find(std::string_view name, bool in_cases);
  void ReadLine(std::string_view line);

  std::string_view text_;  // what is still to be read
  Exercise& exercise_;
  std::vector<Diagnostic> faults_;
  int line_ = 0;            // the last line taken
  int directive_line_ = 0;  // the line of the directive being read
  const Directive* directive_ = nullptr;       // the one being read
  // The directives given at most once that were stored: before the cases, then in the
  // case being read.
  std::vector<const Directive*> given_;
  std::map<std::string_view, int> names_;       // each case's name, and its line
  GradingCase* current_ = nullptr;  // null before the first case and within a nameless one
  bool any_case_ = false;           // a case directive has come, named or not
  bool nameless_ = false;           // the last case directive had no name
};

// ---- The directives ----

constexpr const char kCrInside[] = "a CR inside the line; lines end in LF or CR LF";

// "title" and "hint": the rest of the line, into `text`.
bool ReadText(CaseFileReader& reader, std::string_view rest, std::string& text) {
  if (rest.empty()) {
    reader.Fault(Join(reader.directive(), " without a text"));
    return false;
  }
  if (!reader.MayStore()) return false;
  text = rest;
  return true;
}

// "text" and "source": the rest of the line, or with "<<WORD" the lines up to WORD; a
// source's lines each end with a line feed.
template <std::string ExerciseText::*kPart, bool kSource>
bool ReadTextOrBlock(CaseFileReader& reader, std::string_view rest) {
  std::string value;
  bool clean = true;
  if (rest.starts_with("<<")) {
    const std::string_view mark = TrimBlanks(rest.substr(2));
    if (!IsBlockMark(mark)) {
      reader.Fault(Join(reader.directive(), " <<: a word of letters, digits, _ or - follows <<"));
      return false;
    }
    std::vector<std::string_view> lines;
    if (!reader.Block(mark, lines, clean)) return false;
    for (std::size_t k = 0; k < lines.size(); ++k) value += Join(k > 0 ? "\n" : "", lines[k]);
    if (kSource && !lines.empty()) value += '\n';
  } else if (rest.empty()) {
    reader.Fault(Join(reader.directive(), " takes a line, or <<WORD and the lines up to WORD"));
    return false;
  } else {
    value = rest;
    if (kSource) value += '\n';
  }
  if (!reader.MayStore() || !clean) return false;
  reader.About().*kPart = std::move(value);
  return true;
}

bool ReadCase(CaseFileReader& reader, std::string_view rest) {
  reader.StartCase(rest);
  return true;
}

template <std::vector<Word> GradingCase::*kValues, int kLeast, int kGreatest>
bool ReadNumbers(CaseFileReader& reader, std::string_view rest) {
  reader.Numbers(rest, kLeast, kGreatest, reader.Case().*kValues);
  return true;
}

// "ac" and "points": one number in least..greatest.
std::optional<int> ReadOneNumber(CaseFileReader& reader, std::string_view rest, int least,
                                 int greatest) {
  const std::vector<std::string_view> words = Words(rest);
  int v = 0;
  if (words.size() != 1) {
    reader.Fault(Join(reader.directive(), " takes one number"));
  } else if (reader.MayStore() && reader.Number(words[0], least, greatest, v)) {
    return v;
  }
  return std::nullopt;
}

bool ReadBox(CaseFileReader& reader, std::string_view rest) {
  const std::vector<std::string_view> words = Words(rest);
  int box = 0;
  int v = 0;
  if (words.size() != 2) {
    reader.Fault("box takes a box number and a value");
    return false;
  }
  if (!reader.Number(words[0], 0, kBoxCount - 1, box) ||
      !reader.Number(words[1], kLeast16, kGreatest16, v)) {
    return false;
  }
  GradingCase& c = reader.Case();
  for (const ExpectedBox& earlier : c.boxes) {
    if (earlier.box == box) {
      reader.Fault(Join("a second box ", box, " in case '", c.name, '\''));
      return false;
    }
  }
  c.boxes.push_back({box, static_cast<Word>(v)});
  return true;
}

bool ReadStop(CaseFileReader& reader, std::string_view rest) {
  const std::vector<std::string_view> words = Words(rest);
  const std::optional<StopKind> kind = words.size() == 1 ? StopNamed(words[0]) : std::nullopt;
  if (!kind.has_value()) {
    reader.Fault("stop takes one of halt, machine, limit, overflow, input");
    return false;
  }
  if (!reader.MayStore()) return false;
  reader.Case().stop = *kind;
  return true;
}

bool ReadSteps(CaseFileReader& reader, std::string_view rest) {
  const std::vector<std::string_view> words = Words(rest);
  std::uint64_t limit = 0;
  if (words.size() != 1 || !ParseStepLimit(words[0], limit)) {
    reader.Fault(Join("steps takes a whole number from 1, not '", rest, '\''));
    return false;
  }
  if (!reader.MayStore()) return false;
  reader.Case().steps = limit;
  return true;
}

// "read-all" and "hidden": nothing after the directive.
template <bool GradingCase::*kFlag>
bool ReadFlag(CaseFileReader& reader, std::string_view rest) {
  if (!rest.empty()) {
    reader.Fault(Join(reader.directive(), " takes nothing after it"));
    return false;
  }
  if (!reader.MayStore()) return false;
  reader.Case().*kFlag = true;
  return true;
}

void WriteNumbers(std::string& text, std::string_view directive, const std::vector<Word>& values) {
  if (values.empty()) return;
  text += directive;
  for (Word v : values) text += Join(' ', v);
  text += '\n';
}

// Every directive, in the order a case file is written: what comes before the cases,
// then "case" and what a case holds.
constexpr Directive kDirectives[] = {
    {"title", Place::kBeforeCases, true,
     [](CaseFileReader& reader, std::string_view rest) {
       return ReadText(reader, rest, reader.About().title);
     },
     [](const ExerciseText& about, const GradingCase&, std::string& text) {
       if (!about.title.empty()) text += Join("title ", about.title, '\n');
     }},
    {"text", Place::kBeforeCases, true, ReadTextOrBlock<&ExerciseText::text, false>,
     [](const ExerciseText& about, const GradingCase&, std::string& text) {
       if (!about.text.empty()) WriteBlock(text, "text", SplitLines(about.text));
     }},
    {"source", Place::kBeforeCases, true, ReadTextOrBlock<&ExerciseText::source, true>,
     [](const ExerciseText& about, const GradingCase&, std::string& text) {
       std::string_view source = about.source;
       if (source.ends_with('\n')) source.remove_suffix(1);
       if (!about.source.empty()) WriteBlock(text, "source", SplitLines(source));
     }},
    {"case", Place::kAnywhere, false, ReadCase,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       text += Join("case ", c.name, '\n');
     }},
    {"input", Place::kInCase, false, ReadNumbers<&GradingCase::inputs, kLeastWord, kGreatestWord>,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       WriteNumbers(text, "input", c.inputs);
     }},
    {"output", Place::kInCase, false, ReadNumbers<&GradingCase::outputs, kLeast16, kGreatest16>,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       WriteNumbers(text, "output", c.outputs);
     }},
    {"ac", Place::kInCase, true,
     [](CaseFileReader& reader, std::string_view rest) {
       const std::optional<int> v = ReadOneNumber(reader, rest, kLeast16, kGreatest16);
       if (v.has_value()) reader.Case().ac = static_cast<Word>(*v);
       return v.has_value();
     },
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.ac.has_value()) text += Join("ac ", *c.ac, '\n');
     }},
    {"box", Place::kInCase, false, ReadBox,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       for (const ExpectedBox& box : c.boxes) text += Join("box ", box.box, ' ', box.value, '\n');
     }},
    {"stop", Place::kInCase, true, ReadStop,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.stop != StopKind::kHalt) text += Join("stop ", StopKindName(c.stop), '\n');
     }},
    {"points", Place::kInCase, true,
     [](CaseFileReader& reader, std::string_view rest) {
       const std::optional<int> v = ReadOneNumber(reader, rest, 0, kMostPoints);
       if (v.has_value()) reader.Case().points = *v;
       return v.has_value();
     },
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.points != 1) text += Join("points ", c.points, '\n');
     }},
    {"steps", Place::kInCase, true, ReadSteps,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.steps.has_value()) text += Join("steps ", *c.steps, '\n');
     }},
    {"read-all", Place::kInCase, true, ReadFlag<&GradingCase::read_all>,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.read_all) text += "read-all\n";
     }},
    {"hint", Place::kInCase, true,
     [](CaseFileReader& reader, std::string_view rest) {
       return ReadText(reader, rest, reader.Case().hint);
     },
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (!c.hint.empty()) text += Join("hint ", c.hint, '\n');
     }},
    {"hidden", Place::kInCase, true, ReadFlag<&GradingCase::hidden>,
     [](const ExerciseText&, const GradingCase& c, std::string& text) {
       if (c.hidden) text += "hidden\n";
     }},
};

// ---- The reader ----

const Directive* CaseFileReader::Find(std::string_view name, bool in_cases) {
  const Directive* found = nullptr;
  for (const Directive& d : kDirectives) {
    if (d.name != name) continue;
    // Where a name has a directive before the cases and one in a case, the one for here.
    if (found == nullptr || (d.place == Place::kInCase) == in_cases) found = &d;
  }
  return found;
}

bool CaseFileReader::MayStore() {
  const Directive& d = *directive_;
  if (d.place == Place::kBeforeCases && any_case_) {
    Fault(Join(d.name, " belongs before the first case"));
    return false;
  }
  if (!d.once || std::find(given_.begin(), given_.end(), &d) == given_.end()) return true;
  Fault(d.place == Place::kInCase
            ? Join("a second ", d.name, " in case '", current_->name, '\'')
            : Join("a second ", d.name));
  return false;
}

bool CaseFileReader::Number(std::string_view word, int least, int greatest, int& value) {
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

void CaseFileReader::Numbers(std::string_view rest, int least, int greatest,
                             std::vector<Word>& values) {
  for (std::string_view word : Words(rest)) {
    int v = 0;
    if (Number(word, least, greatest, v)) values.push_back(static_cast<Word>(v));
  }
}

bool CaseFileReader::Block(std::string_view mark, std::vector<std::string_view>& lines,
                           bool& clean) {
  const std::size_t faults_before = faults_.size();  // the block's own faults follow
  while (!text_.empty()) {
    ++line_;
    const std::string_view line = TakeLine(text_);
    if (TrimBlanks(line) == mark) return true;
    if (line.find('\r') != std::string_view::npos) {
      FaultAt(line_, kCrInside);
      clean = false;
    }
    lines.push_back(line);
  }
  // On the opening line, before the faults of the lines the block took.
  faults_.insert(faults_.begin() + static_cast<std::ptrdiff_t>(faults_before),
                 {directive_line_, 0,
                  Join("no line '", mark, "' ends the ", directive(), " begun here")});
  return false;
}

void CaseFileReader::StartCase(std::string_view name) {
  any_case_ = true;
  given_.clear();
  if (name.empty()) {
    Fault("case without a name");
    current_ = nullptr;
    nameless_ = true;
    return;
  }
  const auto [earlier, added] = names_.try_emplace(name, directive_line_);
  if (!added) Fault(Join("case '", name, "' is already named on line ", earlier->second));
  current_ = &exercise_.cases.emplace_back();
  current_->name = name;
  current_->line = directive_line_;
  nameless_ = false;
}

void CaseFileReader::ReadLine(std::string_view line) {
  directive_line_ = line_;
  if (line.find('\r') != std::string_view::npos) {
    Fault(kCrInside);
    return;
  }
  line = TrimBlanks(line.substr(0, line.find('#')));
  if (line.empty()) return;
  std::size_t split = 0;
  while (split < line.size() && !IsBlank(line[split])) ++split;
  const std::string_view name = line.substr(0, split);
  const Directive* d = Find(name, any_case_);
  if (d == nullptr) {
    Fault(Join("unknown directive '", name, '\''));
    return;
  }
  if (d->place == Place::kInCase && current_ == nullptr) {
    // A nameless case was reported on its own line; its directives are passed over.
    if (!nameless_) Fault(Join('\'', name, "' before the first case"));
    return;
  }
  directive_ = d;
  if (d->read(*this, TrimBlanks(line.substr(split))) && d->once) given_.push_back(d);
}

std::vector<Diagnostic> CaseFileReader::Read() {
  if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  if (LooksLikeUtf16(text_)) return {{0, 0, "UTF-16 text; save the case file as UTF-8"}};
  if (LoneCrLineEnd(text_) != std::string_view::npos) {
    return {{0, 0, "the lines end in CR alone; save the case file with LF or CR LF line ends"}};
  }
  while (!text_.empty()) {
    ++line_;
    ReadLine(TakeLine(text_));
  }
  if (exercise_.cases.empty() && faults_.empty()) faults_.push_back({0, 0, "no case in the file"});
  return std::move(faults_);
}

}  // namespace

std::vector<Diagnostic> ParseExercise(std::string_view text, Exercise& exercise) {
  return CaseFileReader(text, exercise).Read();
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
  const ExerciseText none;
  std::string text;
  for (const GradingCase& c : cases) {
    if (!text.empty()) text += '\n';
    for (const Directive& d : kDirectives) {
      if (d.place != Place::kBeforeCases) d.write(none, c, text);
    }
  }
  return text;
}

std::string ExerciseFileText(const Exercise& exercise) {
  const GradingCase none;
  std::string text;
  for (const Directive& d : kDirectives) {
    if (d.place == Place::kBeforeCases) d.write(exercise.about, none, text);
  }
  if (!text.empty()) text += '\n';
  return text + CaseFileText(exercise.cases);
}

}  // namespace veldan
