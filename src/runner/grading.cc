#include "runner/grading.h"

#include <cstdio>
#include <utility>

#include "base/shown_text.h"
#include "base/text.h"
#include "files/program_format.h"

namespace veldan {

namespace {

// The outputs of a case's run, compared as they come.
class OutputCheck final : public OutputSink {
 public:
  explicit OutputCheck(const std::vector<Word>& expected) : expected_(expected) {}

  void Put(Word value) override {
    if (kept_.size() < kKeptOutputs) kept_.push_back(value);
    ++count_;
    if (!difference_.empty()) return;
    if (count_ > expected_.size()) {
      difference_ = Join("unexpected output ", count_, ": ", value);
    } else if (Word want = expected_[count_ - 1]; value != want) {
      difference_ = Join("output ", count_, ": expected ", want, ", got ", value);
    }
  }

  std::size_t count() const { return count_; }
  const std::string& difference() const { return difference_; }
  std::vector<Word> TakeKept() { return std::move(kept_); }

 private:
  const std::vector<Word>& expected_;
  std::vector<Word> kept_;
  std::size_t count_ = 0;
  std::string difference_;
};

// How a case's expected stop reads after "expected".
std::string_view Expected(StopKind kind) {
  switch (kind) {
    case StopKind::kHalt: return "a halt";
    case StopKind::kMachine: return "a machine stop";
    case StopKind::kLimit: return "the step limit";
    case StopKind::kOverflow: return "an overflow";
    case StopKind::kInput: return "input to run out";
    case StopKind::kInterrupted: return "an interruption";
  }
  return "";
}

std::string ExpectedGot(std::string_view what, int want, int got) {
  return Join(what, ": expected ", want, ", got ", got);
}

}  // namespace

CaseResult RunCase(const ProgramWords& program, const GradingCase& c, std::uint64_t max_steps) {
  MachineState m = StartMachine(program);
  NumberList input(c.inputs);
  OutputCheck outputs(c.outputs);
  CaseResult result{c.name, "", RunProgram(m, input, outputs, c.steps.value_or(max_steps), nullptr),
                    c.points, {}};
  const RunEnd& end = result.end;

  std::string& difference = result.difference;
  difference = outputs.difference();
  if (difference.empty() && end.kind != c.stop) {
    difference = StopAtBox(end);
    if (c.stop != StopKind::kHalt) difference += Join(", expected ", Expected(c.stop));
  }
  if (difference.empty() && outputs.count() < c.outputs.size()) {
    difference =
        Join("missing output ", outputs.count() + 1, ": expected ", c.outputs[outputs.count()]);
  }
  if (difference.empty() && c.ac.has_value() && m.AC != *c.ac) {
    difference = ExpectedGot("ac", *c.ac, m.AC);
  }
  for (const ExpectedBox& box : c.boxes) {
    const Word got = m.Memory[static_cast<std::size_t>(box.box)];
    if (difference.empty() && got != box.value) {
      difference = ExpectedGot(Join("box ", box.box), box.value, got);
    }
  }
  result.outputs = outputs.TakeKept();
  return result;
}

int FileResult::passed() const {
  int n = 0;
  for (const CaseResult& c : cases) n += c.passed() ? 1 : 0;
  return n;
}

std::int64_t FileResult::points() const {
  std::int64_t n = 0;
  for (const CaseResult& c : cases) n += c.passed() ? c.points : 0;
  return n;
}

FileResult NotGraded(std::string name, std::string error, const std::vector<GradingCase>& cases) {
  FileResult file;
  file.name = std::move(name);
  file.error = std::move(error);
  file.case_count = static_cast<int>(cases.size());
  for (const GradingCase& c : cases) file.points_possible += c.points;
  return file;
}

FileResult GradeProgram(std::string name, std::string_view bytes,
                        const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                        const CaseDone& case_done) {
  ProgramWords program{};
  if (const FileError error = ReadProgramBytes(bytes, program); error != FileError::kNone) {
    FileResult file = NotGraded(std::move(name), std::string(FileErrorMessage(error)), cases);
    if (error == FileError::kPastEnd) file.hint = PastEndHint(bytes);
    return file;
  }
  return GradeWords(std::move(name), program, cases, max_steps, case_done);
}

FileResult GradeWords(std::string name, const ProgramWords& words,
                      const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                      const CaseDone& case_done) {
  FileResult file = NotGraded(std::move(name), "", cases);
  file.cases.reserve(cases.size());
  for (const GradingCase& c : cases) {
    file.cases.push_back(RunCase(words, c, max_steps));
    if (case_done) case_done(file.cases.back());
  }
  return file;
}

namespace {

// One line of the text report, shown as text from outside is.
void AddLine(std::string& text, std::string_view line) {
  text += ShownText(line);
  text += '\n';
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return Join(n, ' ', n == 1 ? one : many);
}

}  // namespace

std::string FileReport(const FileResult& file) {
  std::string text;
  if (!file.graded()) AddLine(text, Join(file.name, ": not graded: ", file.error));
  for (const CaseResult& c : file.cases) {
    AddLine(text, c.passed() ? Join(file.name, ": PASS ", c.name)
                             : Join(file.name, ": FAIL ", c.name, ": ", c.difference));
  }
  AddLine(text, Join(file.name, ": ", file.passed(), " passed, ", file.failed(), " failed, ",
                     file.points(), " of ", file.points_possible, " points"));
  return text;
}

std::string GradingSummary(const std::vector<FileResult>& files) {
  std::size_t whole = 0;
  std::size_t some = 0;
  std::size_t not_graded = 0;
  for (const FileResult& file : files) {
    if (!file.graded()) {
      ++not_graded;
    } else if (file.failed() == 0) {
      ++whole;
    } else {
      ++some;
    }
  }
  return Join(Counted(files.size(), "file", "files"), ": ", whole, " passed every case, ", some,
              " failed some, ", not_graded, " not graded\n");
}

int GradingStatus(const std::vector<FileResult>& files) {
  for (const FileResult& file : files) {
    if (file.failed() > 0) return 1;
  }
  return 0;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
      json.append(text.substr(i, length));
      i += length;
    } else {
      json += "\\ufffd";
      ++i;
    }
  }
  json += '"';
  return json;
}

namespace {

std::string GradingJson(std::string_view case_file, const std::vector<FileResult>& files) {
  int passed = 0;
  int failed = 0;
  int not_graded = 0;
  auto nullable = [](const std::string& text) {
    return text.empty() ? std::string("null") : JsonString(text);
  };
  std::string json = Join("{\n  \"cases\": ", JsonString(case_file), ",\n  \"files\": [");
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileResult& file = files[f];
    passed += file.passed();
    failed += file.failed();
    not_graded += file.graded() ? 0 : 1;
    json += f == 0 ? "\n" : ",\n";
    json += Join("    {\n      \"file\": ", JsonString(file.name),
                 ",\n      \"error\": ", nullable(file.error),
                 ",\n      \"hint\": ", nullable(file.hint),
                 ",\n      \"passed\": ", file.passed(), ",\n      \"failed\": ", file.failed(),
                 ",\n      \"points\": ", file.points(),
                 ",\n      \"points_possible\": ", file.points_possible,
                 ",\n      \"cases\": [");
    for (std::size_t k = 0; k < file.cases.size(); ++k) {
      const CaseResult& c = file.cases[k];
      json += k == 0 ? "\n" : ",\n";
      json += Join("        {\"name\": ", JsonString(c.name),
                   ", \"passed\": ", c.passed() ? "true" : "false",
                   ", \"points\": ", c.passed() ? c.points : 0,
                   ", \"points_possible\": ", c.points,
                   ", \"difference\": ", nullable(c.difference),
                   ", \"stop\": \"", StopKindName(c.end.kind), "\", \"box\": ", c.end.box,
                   ", \"steps\": ", c.end.steps, ", \"message\": ", JsonString(c.end.what),
                   ", \"outputs\": [");
      for (std::size_t n = 0; n < c.outputs.size(); ++n) {
        json += Join(n == 0 ? "" : ", ", c.outputs[n]);
      }
      json += "]}";
    }
    json += file.cases.empty() ? "]\n    }" : "\n      ]\n    }";
  }
  json += files.empty() ? "],\n" : "\n  ],\n";
  json += Join("  \"passed\": ", passed, ",\n  \"failed\": ", failed,
               ",\n  \"not_graded\": ", not_graded, "\n}\n");
  return json;
}

// A field of the CSV: shown as text from outside is, and quoted when it holds a comma, a
// quote or a line end, its quotes doubled.
std::string CsvField(std::string_view text) {
  const std::string shown = ShownText(text);
  if (shown.find_first_of(",\"\r\n") == std::string::npos) return shown;
  std::string quoted = "\"";
  for (char c : shown) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string GradingCsv(const std::vector<FileResult>& files) {
  std::string csv = "file,case,passed,points,difference\r\n";
  for (const FileResult& file : files) {
    const std::string name = CsvField(file.name);
    if (!file.graded()) csv += Join(name, ",,false,0,", CsvField(file.error), "\r\n");
    for (const CaseResult& c : file.cases) {
      csv += Join(name, ',', CsvField(c.name), ',', c.passed() ? "true" : "false", ',',
                  c.passed() ? c.points : 0, ',', CsvField(c.difference), "\r\n");
    }
  }
  return csv;
}

}  // namespace

std::string GradingReport(ReportFormat format, std::string_view case_file,
                          const std::vector<FileResult>& files) {
  switch (format) {
    case ReportFormat::kJson: return GradingJson(case_file, files);
    case ReportFormat::kCsv: return GradingCsv(files);
    case ReportFormat::kText: break;
  }
  std::string text;
  for (const FileResult& file : files) text += FileReport(file);
  text += GradingSummary(files);
  return text;
}

}  // namespace veldan
