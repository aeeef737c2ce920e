#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/escaped_text.h"
#include "base/shown_text.h"
#include "base/text.h"
#include "runner/grading.h"

namespace veldan {

namespace {

constexpr std::pair<std::string_view, ReportFormat> kFormatNames[] = {
    {"text", ReportFormat::kText},     {"json", ReportFormat::kJson},
    {"csv", ReportFormat::kCsv},       {"gradebook", ReportFormat::kGradebook},
    {"tap", ReportFormat::kTap},       {"junit", ReportFormat::kJunit},
    {"gradescope", ReportFormat::kGradescope}, {"prairielearn", ReportFormat::kPrairieLearn},
};

}  // namespace

std::string ReportFormatNames() {
  std::string names;
  for (std::size_t k = 0; k < std::size(kFormatNames); ++k) {
    names += Join(k == 0 ? "" : k + 1 == std::size(kFormatNames) ? " or " : ", ",
                  kFormatNames[k].first);
  }
  return names;
}

bool ReportFormatNamed(std::string_view name, ReportFormat& format) {
  for (const auto& [known, value] : kFormatNames) {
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

void GradingCounts::Add(const FileResult& file) {
  switch (file.status()) {
    case SubmissionStatus::kSkipped: ++skipped; return;
    case SubmissionStatus::kNotGraded:
      ++not_graded;
      cases_not_graded += file.case_count;
      break;
    case SubmissionStatus::kGraded: ++(file.failed() == 0 ? whole : some); break;
  }
  ++submissions;
  cases_passed += file.passed();
  cases_failed += file.failed();
  failing = failing || file.failed() > 0;
}

namespace {

// "interrupted after N of M submissions".
std::string InterruptedAfter(const GradingCounts& counts, std::size_t of) {
  return Join("interrupted after ", counts.submissions, " of ",
              Counted(of, "submission", "submissions"));
}

// "N submissions: A passed every case, ...", or, when the grading was interrupted after
// the N of `of`, "interrupted after N of M submissions: A passed every case, ...".
std::string SummaryLine(const GradingCounts& counts, std::optional<std::size_t> of) {
  const std::string graded = of.has_value()
                                 ? InterruptedAfter(counts, *of)
                                 : Counted(counts.submissions, "submission", "submissions");
  return Join(graded, ": ", counts.whole, " passed every case, ", counts.some, " failed some, ",
              counts.not_graded, " not graded, ", counts.skipped, " skipped\n");
}

}  // namespace

std::string GradingSummary(const std::vector<FileResult>& files) {
  GradingCounts counts;
  for (const FileResult& file : files) counts.Add(file);
  return SummaryLine(counts, std::nullopt);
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

// A submission's object in the JSON report, after `before` (the line end after the "[" of
// "files", or a "," and a line end).
std::string JsonFile(std::string_view before, const FileResult& file) {
  std::string json =
      Join(before, "    {\n      \"file\": ", JsonString(Name(file.name)),
           ",\n      \"student\": ", JsonString(Name(StudentName(file.name))),
           ",\n      \"status\": \"", SubmissionStatusName(file.status()),
           "\",\n      \"error\": ", Nullable(file.error),
           ",\n      \"details\": ", JsonStrings(file.details),
           ",\n      \"hint\": ", Nullable(file.hint),
           ",\n      \"passed\": ", file.passed(), ",\n      \"failed\": ", file.failed(),
           ",\n      \"points\": ", file.points(),
           ",\n      \"points_possible\": ", file.points_possible, ",\n      \"cases\": [");
  // About what a case takes with a short name and few outputs: the text of a submission
  // of many cases grows once, rather than doubling, with both copies held, as it goes.
  json.reserve(json.size() + file.cases.size() * 256);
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

// The testsuite that tells that the grading was interrupted: one test in error.
std::string JunitInterrupted(const std::string& why) {
  return Join("  <testsuite name=\"interrupted\" tests=\"1\" failures=\"0\" errors=\"1\" "
              "skipped=\"0\">\n    <testcase classname=\"interrupted\" name=\"", XmlText(why),
              "\">\n      <error type=\"interrupted\" message=\"", XmlText(why),
              "\"/>\n    </testcase>\n  </testsuite>\n");
}

// ---- Gradescope and PrairieLearn: one submission ----

// Why a report of one submission has none, given the names of the results not skipped
// ("" when there is one).
std::string WhyNotOne(const std::vector<std::string>& names) {
  if (names.size() == 1) return "";
  if (names.empty()) return "no program file or source (*.OBJ, *.vas) in the submission";
  std::string why = "more than one program file or source in the submission: ";
  for (std::size_t k = 0; k < names.size(); ++k) why += Join(k == 0 ? "" : ", ", names[k]);
  return why + "; hand in one";
}

// The text over a submission that a student reads: its line of counts, or why it was not
// graded (`why` when there is no one submission), and the lines of the entries skipped
// beside it.
std::string SubmissionOutput(const FileResult* file, const std::string& why,
                             const std::vector<std::string>& skipped_lines) {
  std::string text;
  if (file == nullptr) {
    text = why;
  } else if (!file->graded()) {
    text = ShownText(Join(file->name, ": ")) + NotGradedText(*file);
  } else {
    text = ShownText(Join(file->name, ": ", Standing(*file), ' ', Counts(*file)));
  }
  for (const std::string& line : skipped_lines) text += '\n' + line;
  return text;
}

std::string CaseOutput(const CaseResult& c, const ReportOptions& options) {
  if (c.passed()) return "passed";
  CaseText shown = TextOfCase(c, options);
  shown.more.insert(shown.more.begin(), shown.difference);
  return ShownLines(shown.more);
}

// Gradescope's results of `file`, the one submission, or of none (null) with `output`
// saying why.
std::string Gradescope(const FileResult* file, const std::string& output,
                       const ReportOptions& options) {
  ReportOptions shown = options;
  shown.verbose = true;
  shown.for_students = true;
  std::string json = Join("{\n  \"score\": ", file == nullptr ? 0 : file->points(),
                          ",\n  \"output\": ", JsonString(output),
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

// PrairieLearn's results of `file`, the one submission, or of none (null) with `why`.
std::string PrairieLearn(const FileResult* file, const std::string& why, const std::string& output,
                         const ReportOptions& options) {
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
    case ReportFormat::kJson:
      return Join("{\n  \"cases\": ", JsonString(case_file_), ",\n  \"files\": [");
    case ReportFormat::kCsv: return "file,case,passed,points,difference\r\n";
    case ReportFormat::kGradebook:
      return "student,file,points,points possible,cases passed,cases failed,status,reason\r\n";
    case ReportFormat::kTap: return "TAP version 13\n";
    default: return "";
  }
}

std::string Report::Submission(const FileResult& file) {
  const bool first = counts_.submissions + counts_.skipped == 0;
  counts_.Add(file);
  switch (format_) {
    case ReportFormat::kText: return FileReport(file, options_);
    case ReportFormat::kJson: return JsonFile(first ? "\n" : ",\n", file);
    case ReportFormat::kCsv: return CsvRows(file);
    case ReportFormat::kGradebook: return GradebookRow(file);
    case ReportFormat::kTap: return TapLines(file, options_, tap_tests_);
    case ReportFormat::kJunit: return JunitSuite(file, options_);
    case ReportFormat::kGradescope:
    case ReportFormat::kPrairieLearn:
      if (file.skipped) {
        skipped_lines_.push_back(ShownText(Join(file.name, ": skipped: ", file.error)));
      } else {
        submission_names_.push_back(ShownText(file.name));
        // Only a submission alone is reported; of more, only their names.
        if (submission_names_.size() == 1) {
          one_ = file;
        } else {
          one_.reset();
        }
      }
      return "";
  }
  return "";
}

std::string Report::Opening() const {
  if (format_ != ReportFormat::kJunit) return "";
  const bool interrupted = interrupted_of_.has_value();
  return Join("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"",
              XmlText(Name(case_file_)), "\" tests=\"",
              counts_.cases_passed + counts_.cases_failed + counts_.skipped + (interrupted ? 1 : 0),
              "\" failures=\"", counts_.cases_failed - counts_.cases_not_graded, "\" errors=\"",
              counts_.cases_not_graded + (interrupted ? 1 : 0), "\" skipped=\"", counts_.skipped,
              "\">\n");
}

std::string Report::Finish() const {
  switch (format_) {
    case ReportFormat::kText: return SummaryLine(counts_, interrupted_of_);
    case ReportFormat::kJson:
      return Join(counts_.submissions + counts_.skipped == 0 ? "],\n" : "\n  ],\n",
                  "  \"passed\": ", counts_.cases_passed,
                  ",\n  \"failed\": ", counts_.cases_failed,
                  ",\n  \"not_graded\": ", counts_.not_graded,
                  ",\n  \"skipped\": ", counts_.skipped,
                  ",\n  \"interrupted\": ", interrupted_of_.has_value() ? "true" : "false",
                  "\n}\n");
    case ReportFormat::kTap:
      if (interrupted_of_.has_value()) {
        return Join("Bail out! ", InterruptedAfter(counts_, *interrupted_of_), '\n');
      }
      return Join("1..", tap_tests_, '\n');
    case ReportFormat::kJunit:
      return (interrupted_of_.has_value()
                  ? JunitInterrupted(InterruptedAfter(counts_, *interrupted_of_))
                  : "") +
             "</testsuites>\n";
    case ReportFormat::kGradescope:
    case ReportFormat::kPrairieLearn: return OneSubmissionReport();
    case ReportFormat::kCsv:
    case ReportFormat::kGradebook: return "";
  }
  return "";
}

std::string Report::OneSubmissionReport() const {
  // Interrupted, the submission may not be graded yet: no grade at all, rather than 0.
  if (interrupted_of_.has_value()) return "";
  const std::string why = WhyNotOne(submission_names_);
  const FileResult* file = one_.has_value() ? &*one_ : nullptr;
  const std::string output = SubmissionOutput(file, why, skipped_lines_);
  return format_ == ReportFormat::kGradescope ? Gradescope(file, output, options_)
                                              : PrairieLearn(file, why, output, options_);
}

std::string GradingReport(ReportFormat format, std::string_view case_file,
                          const std::vector<FileResult>& files, const ReportOptions& options) {
  Report report(format, std::string(case_file), options);
  std::string text = report.Start();
  std::string parts;
  for (const FileResult& file : files) parts += report.Submission(file);
  return text + report.Opening() + parts + report.Finish();
}

int GradingStatus(const std::vector<FileResult>& files) {
  GradingCounts counts;
  for (const FileResult& file : files) counts.Add(file);
  return counts.failing ? 1 : 0;
}

}  // namespace veldan
