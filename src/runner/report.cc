#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/escaped_text.h"
#include "base/shown_text.h"
#include "base/text.h"
#include "runner/grading.h"

namespace veldan {

bool ReportFormatNamed(std::string_view name, ReportFormat& format) {
  static constexpr std::pair<std::string_view, ReportFormat> kNames[] = {
      {"text", ReportFormat::kText},     {"json", ReportFormat::kJson},
      {"csv", ReportFormat::kCsv},       {"gradebook", ReportFormat::kGradebook},
      {"tap", ReportFormat::kTap},       {"junit", ReportFormat::kJunit},
      {"gradescope", ReportFormat::kGradescope}, {"prairielearn", ReportFormat::kPrairieLearn},
  };
  for (const auto& [known, value] : kNames) {
    if (name == known) {
      format = value;
      return true;
    }
  }
  return false;
}

bool ReportOfOneSubmission(ReportFormat format) {
  return format == ReportFormat::kGradescope || format == ReportFormat::kPrairieLearn;
}

namespace {

// What a report shows of a case: its difference, and the lines that say more of it.
struct CaseText {
  std::string difference;          // "" when it passed
  std::vector<std::string> more;   // "input: 5 7 -3 0", "expected output: 9", "hint: ..."
};

std::string Values(const std::vector<Word>& values, std::size_t count) {
  std::string text;
  const std::size_t shown = std::min(values.size(), kVerboseValues);
  for (std::size_t k = 0; k < shown; ++k) text += Join(k == 0 ? "" : " ", values[k]);
  if (count > shown) text += Join(shown == 0 ? "" : " ", "... (", count, " in all)");
  return text.empty() ? "none" : text;
}

// Whether the inputs and expected values of `c` are kept out of a report so made.
bool Concealed(const CaseResult& c, const ReportOptions& options) {
  return c.hidden && options.for_students;
}

CaseText TextOfCase(const CaseResult& c, const ReportOptions& options) {
  CaseText text;
  if (c.passed()) return text;
  if (Concealed(c, options)) {
    text.difference = "a hidden case";
  } else {
    text.difference = c.difference;
    if (options.verbose) {
      text.more.push_back(Join("input: ", Values(c.inputs, c.input_count)));
      text.more.push_back(Join("expected output: ", Values(c.expected, c.expected_count)));
      text.more.push_back(Join("actual output: ", Values(c.outputs, c.output_count)));
    }
  }
  if (!c.hint.empty()) text.more.push_back(Join("hint: ", c.hint));
  return text;
}

// The name of a case as the text report shows it: "(hidden)" after a hidden one's.
std::string CaseTitle(const CaseResult& c) { return c.hidden ? c.name + " (hidden)" : c.name; }

// One line of the text report, shown as text from outside is.
void AddLine(std::string& text, std::string_view line) {
  text += ShownText(line);
  text += '\n';
}

// The word that says where a submission stands, right after its name.
std::string_view Standing(const FileResult& file) {
  switch (file.status()) {
    case SubmissionStatus::kSkipped: return "SKIPPED";
    case SubmissionStatus::kNotGraded: return "NOT GRADED";
    case SubmissionStatus::kGraded: break;
  }
  return file.failed() == 0 ? "PASSED" : "FAILED";
}

std::string Counts(const FileResult& file) {
  return Join(file.passed(), " passed, ", file.failed(), " failed, ", file.points(), " of ",
              file.points_possible, " points");
}

// Lines joined by line feeds, each shown as text from outside is.
std::string ShownLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + ShownText(line);
  return text;
}

// Why a submission was not graded, in lines for a single field of a format: the reason,
// its details and its hint, each line shown as text from outside is.
std::string NotGradedText(const FileResult& file) {
  std::string text = ShownText(Join("not graded: ", file.error));
  for (const std::string& line : file.details) text += '\n' + ShownText(line);
  if (!file.hint.empty()) text += '\n' + ShownText(Join("hint: ", file.hint));
  return text;
}

}  // namespace

std::string FileReport(const FileResult& file, const ReportOptions& options) {
  std::string text;
  if (file.skipped) {
    AddLine(text, Join(file.name, ": SKIPPED ", file.error));
    return text;
  }
  if (!file.graded()) {
    AddLine(text, Join(file.name, ": not graded: ", file.error));
    for (const std::string& line : file.details) AddLine(text, line);
    if (!file.hint.empty()) AddLine(text, Join(file.name, ": hint: ", file.hint));
  }
  for (const CaseResult& c : file.cases) {
    if (c.passed()) {
      AddLine(text, Join(file.name, ": PASS ", CaseTitle(c)));
      continue;
    }
    const CaseText shown = TextOfCase(c, options);
    AddLine(text, Join(file.name, ": FAIL ", CaseTitle(c), ": ", shown.difference));
    for (const std::string& line : shown.more) AddLine(text, Join(file.name, ":   ", line));
  }
  AddLine(text, Join(file.name, ": ", Standing(file), ' ', Counts(file)));
  return text;
}

std::string GradingSummary(const std::vector<FileResult>& files) {
  std::size_t submissions = 0;
  std::size_t whole = 0;
  std::size_t some = 0;
  std::size_t not_graded = 0;
  std::size_t skipped = 0;
  for (const FileResult& file : files) {
    switch (file.status()) {
      case SubmissionStatus::kSkipped: ++skipped; continue;
      case SubmissionStatus::kNotGraded: ++not_graded; break;
      case SubmissionStatus::kGraded: ++(file.failed() == 0 ? whole : some); break;
    }
    ++submissions;
  }
  return Join(Counted(submissions, "submission", "submissions"), ": ", whole,
              " passed every case, ", some, " failed some, ", not_graded, " not graded, ",
              skipped, " skipped\n");
}

namespace {

// A name in the formats other programs read: every byte shown, no two names alike.
std::string Name(std::string_view name) { return DistinctShownText(name); }

std::string Nullable(const std::string& text) {
  return text.empty() ? std::string("null") : JsonString(text);
}

std::string JsonNumbers(const std::vector<Word>& values) {
  std::string json = "[";
  for (std::size_t n = 0; n < values.size(); ++n) json += Join(n == 0 ? "" : ", ", values[n]);
  return json + "]";
}

std::string JsonStrings(const std::vector<std::string>& lines) {
  std::string json = "[";
  for (std::size_t n = 0; n < lines.size(); ++n) {
    json += Join(n == 0 ? "" : ", ", JsonString(ShownText(lines[n])));
  }
  return json + "]";
}

std::string GradingJson(std::string_view case_file, const std::vector<FileResult>& files) {
  int passed = 0;
  int failed = 0;
  int not_graded = 0;
  int skipped = 0;
  std::string json = Join("{\n  \"cases\": ", JsonString(case_file), ",\n  \"files\": [");
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileResult& file = files[f];
    passed += file.passed();
    failed += file.failed();
    not_graded += file.status() == SubmissionStatus::kNotGraded ? 1 : 0;
    skipped += file.skipped ? 1 : 0;
    json += f == 0 ? "\n" : ",\n";
    json += Join("    {\n      \"file\": ", JsonString(Name(file.name)),
                 ",\n      \"student\": ", JsonString(Name(StudentName(file.name))),
                 ",\n      \"status\": \"", SubmissionStatusName(file.status()),
                 "\",\n      \"error\": ", Nullable(file.error),
                 ",\n      \"details\": ", JsonStrings(file.details),
                 ",\n      \"hint\": ", Nullable(file.hint),
                 ",\n      \"passed\": ", file.passed(), ",\n      \"failed\": ", file.failed(),
                 ",\n      \"points\": ", file.points(),
                 ",\n      \"points_possible\": ", file.points_possible,
                 ",\n      \"cases\": [");
    for (std::size_t k = 0; k < file.cases.size(); ++k) {
      const CaseResult& c = file.cases[k];
      json += k == 0 ? "\n" : ",\n";
      json += Join("        {\"name\": ", JsonString(Name(c.name)),
                   ", \"passed\": ", c.passed() ? "true" : "false",
                   ", \"points\": ", c.passed() ? c.points : 0,
                   ", \"points_possible\": ", c.points,
                   ", \"hidden\": ", c.hidden ? "true" : "false",
                   ", \"difference\": ", Nullable(c.difference),
                   ", \"hint\": ", Nullable(c.hint),
                   ", \"stop\": \"", StopKindName(c.end.kind), "\", \"box\": ", c.end.box,
                   ", \"steps\": ", c.end.steps, ", \"message\": ", JsonString(c.end.what),
                   ", \"inputs_read\": ", c.inputs_read,
                   ", \"outputs\": ", JsonNumbers(c.outputs), "}");
    }
    json += file.cases.empty() ? "]\n    }" : "\n      ]\n    }";
  }
  json += files.empty() ? "],\n" : "\n  ],\n";
  json += Join("  \"passed\": ", passed, ",\n  \"failed\": ", failed,
               ",\n  \"not_graded\": ", not_graded, ",\n  \"skipped\": ", skipped, "\n}\n");
  return json;
}

// A field of a CSV file: text from outside shown (no control byte, so every row is one
// line), and quoted and guarded against formulas (CsvField).
std::string Csv(std::string_view text) { return CsvField(DistinctShownText(text)); }

std::string CsvRows(const FileResult& file) {
  const std::string name = Csv(file.name);
  if (!file.graded()) return Join(name, ",,false,0,", Csv(file.error), "\r\n");
  std::string csv;
  for (const CaseResult& c : file.cases) {
    csv += Join(name, ',', Csv(c.name), ',', c.passed() ? "true" : "false", ',',
                c.passed() ? c.points : 0, ',', Csv(c.difference), "\r\n");
  }
  return csv;
}

std::string GradebookRow(const FileResult& file) {
  return Join(Csv(StudentName(file.name)), ',', Csv(file.name), ',', file.points(), ',',
              file.points_possible, ',', file.passed(), ',', file.failed(), ',',
              SubmissionStatusName(file.status()), ',', Csv(file.error), "\r\n");
}

// ---- TAP ----

// A YAML block of TAP: each value a JSON string, which YAML reads as a quoted scalar.
std::string TapYaml(const std::vector<std::pair<std::string_view, std::string>>& fields) {
  std::string yaml = "  ---\n";
  for (const auto& [key, value] : fields) yaml += Join("  ", key, ": ", JsonString(value), '\n');
  return yaml + "  ...\n";
}

std::string TapLines(const FileResult& file, const ReportOptions& options, int& number) {
  std::string tap;
  const std::string name = TapText(Name(file.name));
  if (file.skipped) {
    return Join("ok ", ++number, " - ", name, " # SKIP ", TapText(ShownText(file.error)), '\n');
  }
  if (!file.graded()) {
    // Every case fails; the first says why.
    for (int k = 0; k < file.case_count; ++k) {
      tap += Join("not ok ", ++number, " - ", name, ": not graded\n");
      if (k == 0) tap += TapYaml({{"message", NotGradedText(file)}, {"severity", "fail"}});
    }
    return tap;
  }
  for (const CaseResult& c : file.cases) {
    const std::string title = Join(name, ": ", TapText(Name(CaseTitle(c))));
    if (c.passed()) {
      tap += Join("ok ", ++number, " - ", title, '\n');
      continue;
    }
    tap += Join("not ok ", ++number, " - ", title, '\n');
    const CaseText shown = TextOfCase(c, options);
    std::vector<std::pair<std::string_view, std::string>> fields = {
        {"message", ShownText(shown.difference)}, {"severity", "fail"}};
    if (!Concealed(c, options)) {
      fields.push_back({"expected", Values(c.expected, c.expected_count)});
      fields.push_back({"got", Values(c.outputs, c.output_count)});
      fields.push_back({"input", Values(c.inputs, c.input_count)});
    }
    if (!c.hint.empty()) fields.push_back({"hint", ShownText(c.hint)});
    tap += TapYaml(fields);
  }
  return tap;
}

// ---- JUnit XML ----

std::string Xml(std::string_view text) { return XmlText(ShownText(text)); }

std::string JunitSuite(const FileResult& file, const ReportOptions& options) {
  const std::string name = XmlText(Name(file.name));
  if (file.skipped) {
    return Join("  <testsuite name=\"", name, "\" tests=\"1\" failures=\"0\" errors=\"0\" "
                "skipped=\"1\">\n    <testcase classname=\"", name, "\" name=\"", name,
                "\">\n      <skipped message=\"", Xml(file.error), "\"/>\n    </testcase>\n"
                "  </testsuite>\n");
  }
  const int errors = file.graded() ? 0 : file.case_count;
  const int failures = file.graded() ? file.failed() : 0;
  std::string xml = Join("  <testsuite name=\"", name, "\" tests=\"", file.case_count,
                         "\" failures=\"", failures, "\" errors=\"", errors,
                         "\" skipped=\"0\">\n");
  if (!file.graded()) {
    // The cases' names are not in the result: each case is an error of its own number.
    const std::string why = XmlText(NotGradedText(file));
    for (int k = 1; k <= file.case_count; ++k) {
      xml += Join("    <testcase classname=\"", name, "\" name=\"case ", k,
                  "\">\n      <error type=\"not graded\" message=\"", Xml(file.error), "\">",
                  why, "</error>\n    </testcase>\n");
    }
    return xml + "  </testsuite>\n";
  }
  for (const CaseResult& c : file.cases) {
    xml += Join("    <testcase classname=\"", name, "\" name=\"", XmlText(Name(CaseTitle(c))),
                "\"");
    if (c.passed()) {
      xml += "/>\n";
      continue;
    }
    ReportOptions verbose = options;
    verbose.verbose = true;
    const CaseText shown = TextOfCase(c, verbose);
    xml += Join(">\n      <failure type=\"difference\" message=\"", Xml(shown.difference), "\">",
                XmlText(ShownLines(shown.more)), "</failure>\n    </testcase>\n");
  }
  return xml + "  </testsuite>\n";
}

std::string Junit(std::string_view case_file, const std::vector<FileResult>& files,
                  const ReportOptions& options) {
  int tests = 0;
  int failures = 0;
  int errors = 0;
  int skipped = 0;
  for (const FileResult& file : files) {
    tests += file.skipped ? 1 : file.case_count;
    failures += file.graded() ? file.failed() : 0;
    errors += file.status() == SubmissionStatus::kNotGraded ? file.case_count : 0;
    skipped += file.skipped ? 1 : 0;
  }
  std::string xml = Join("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"",
                         XmlText(Name(case_file)), "\" tests=\"", tests, "\" failures=\"",
                         failures, "\" errors=\"", errors, "\" skipped=\"", skipped, "\">\n");
  for (const FileResult& file : files) xml += JunitSuite(file, options);
  return xml + "</testsuites>\n";
}

// ---- Gradescope and PrairieLearn: one submission ----

// The submission of a report of one: the one result that is not skipped, or null when
// there is none or more than one (`why` then says so).
const FileResult* OneSubmission(const std::vector<FileResult>& files, std::string& why) {
  const FileResult* one = nullptr;
  std::vector<std::string> names;
  for (const FileResult& file : files) {
    if (file.skipped) continue;
    names.push_back(ShownText(file.name));
    one = &file;
  }
  if (names.size() == 1) return one;
  if (names.empty()) {
    why = "no program file or source (*.OBJ, *.vas) in the submission";
  } else {
    why = "more than one program file or source in the submission: ";
    for (std::size_t k = 0; k < names.size(); ++k) why += Join(k == 0 ? "" : ", ", names[k]);
    why += "; hand in one";
  }
  return nullptr;
}

// The text over a submission that a student reads: its line of counts, why it was not
// graded, and the entries skipped beside it.
std::string SubmissionOutput(const FileResult* file, const std::string& why,
                             const std::vector<FileResult>& files) {
  std::string text;
  if (file == nullptr) {
    text = why;
  } else if (!file->graded()) {
    text = ShownText(Join(file->name, ": ")) + NotGradedText(*file);
  } else {
    text = ShownText(Join(file->name, ": ", Standing(*file), ' ', Counts(*file)));
  }
  for (const FileResult& entry : files) {
    if (entry.skipped) text += '\n' + ShownText(Join(entry.name, ": skipped: ", entry.error));
  }
  return text;
}

std::string CaseOutput(const CaseResult& c, const ReportOptions& options) {
  if (c.passed()) return "passed";
  CaseText shown = TextOfCase(c, options);
  shown.more.insert(shown.more.begin(), shown.difference);
  return ShownLines(shown.more);
}

std::string Gradescope(const std::vector<FileResult>& files, const ReportOptions& options) {
  std::string why;
  const FileResult* file = OneSubmission(files, why);
  ReportOptions shown = options;
  shown.verbose = true;
  shown.for_students = true;
  std::string json = Join("{\n  \"score\": ", file == nullptr ? 0 : file->points(),
                          ",\n  \"output\": ", JsonString(SubmissionOutput(file, why, files)),
                          ",\n  \"visibility\": \"visible\",\n  \"tests\": [");
  if (file != nullptr && file->graded()) {
    for (std::size_t k = 0; k < file->cases.size(); ++k) {
      const CaseResult& c = file->cases[k];
      json += Join(k == 0 ? "\n" : ",\n", "    {\"name\": ", JsonString(ShownText(c.name)),
                   ", \"score\": ", c.passed() ? c.points : 0, ", \"max_score\": ", c.points,
                   ", \"status\": \"", c.passed() ? "passed" : "failed",
                   "\", \"output\": ", JsonString(CaseOutput(c, shown)),
                   ", \"visibility\": \"", c.hidden ? "hidden" : "visible", "\"}");
    }
    json += file->cases.empty() ? "" : "\n  ";
  }
  return json + "]\n}\n";
}

std::string PrairieLearn(const std::vector<FileResult>& files, const ReportOptions& options) {
  std::string why;
  const FileResult* file = OneSubmission(files, why);
  const std::string output = SubmissionOutput(file, why, files);
  if (file == nullptr || !file->graded()) {
    // Not gradable: the attempt is not spent.
    std::vector<std::string> errors;
    if (file == nullptr) {
      errors.push_back(why);
    } else {
      errors.push_back(ShownText(Join(file->name, ": ", file->error)));
      for (const std::string& line : file->details) errors.push_back(ShownText(line));
      if (!file->hint.empty()) errors.push_back(ShownText(Join("hint: ", file->hint)));
    }
    return Join("{\n  \"gradable\": false,\n  \"score\": 0,\n  \"format_errors\": ",
                JsonStrings(errors), ",\n  \"message\": ", JsonString(output), "\n}\n");
  }
  ReportOptions shown = options;
  shown.verbose = true;
  shown.for_students = true;
  const double score =
      file->points_possible > 0
          ? static_cast<double>(file->points()) / static_cast<double>(file->points_possible)
          : (file->failed() == 0 ? 1.0 : 0.0);
  char score_text[32];
  std::snprintf(score_text, sizeof score_text, "%.6g", score);
  std::string json = Join("{\n  \"gradable\": true,\n  \"score\": ", score_text,
                          ",\n  \"message\": ", JsonString(output), ",\n  \"tests\": [");
  for (std::size_t k = 0; k < file->cases.size(); ++k) {
    const CaseResult& c = file->cases[k];
    const CaseText text = TextOfCase(c, shown);
    json += Join(k == 0 ? "\n" : ",\n", "    {\"name\": ", JsonString(ShownText(c.name)),
                 ", \"points\": ", c.passed() ? c.points : 0, ", \"max_points\": ", c.points,
                 ", \"message\": ", JsonString(c.passed() ? "passed" : ShownText(text.difference)),
                 ", \"output\": ", JsonString(ShownLines(text.more)), "}");
  }
  json += file->cases.empty() ? "" : "\n  ";
  return json + "]\n}\n";
}

}  // namespace

Report::Report(ReportFormat format, std::string case_file, ReportOptions options)
    : format_(format), case_file_(std::move(case_file)), options_(options) {}

std::string Report::Start() const {
  switch (format_) {
    case ReportFormat::kCsv: return "file,case,passed,points,difference\r\n";
    case ReportFormat::kGradebook:
      return "student,file,points,points possible,cases passed,cases failed,status,reason\r\n";
    case ReportFormat::kTap: return "TAP version 13\n";
    default: return "";
  }
}

std::string Report::Submission(const FileResult& file) {
  switch (format_) {
    case ReportFormat::kText: return FileReport(file, options_);
    case ReportFormat::kCsv: return CsvRows(file);
    case ReportFormat::kGradebook: return GradebookRow(file);
    case ReportFormat::kTap: return TapLines(file, options_, tap_tests_);
    default: return "";
  }
}

std::string Report::Finish(const std::vector<FileResult>& files) const {
  switch (format_) {
    case ReportFormat::kText: return GradingSummary(files);
    case ReportFormat::kJson: return GradingJson(case_file_, files);
    case ReportFormat::kTap: return Join("1..", tap_tests_, '\n');
    case ReportFormat::kJunit: return Junit(case_file_, files, options_);
    case ReportFormat::kGradescope: return Gradescope(files, options_);
    case ReportFormat::kPrairieLearn: return PrairieLearn(files, options_);
    case ReportFormat::kCsv:
    case ReportFormat::kGradebook: return "";
  }
  return "";
}

std::string GradingReport(ReportFormat format, std::string_view case_file,
                          const std::vector<FileResult>& files, const ReportOptions& options) {
  Report report(format, std::string(case_file), options);
  std::string text = report.Start();
  for (const FileResult& file : files) text += report.Submission(file);
  return text + report.Finish(files);
}

}  // namespace veldan
