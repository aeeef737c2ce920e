#include "runner/grading.h"

#include <algorithm>
#include <utility>

#include "assembler/assembler.h"
#include "base/shown_text.h"
#include "base/text.h"
#include "files/program_format.h"

namespace veldan {

namespace {

// The outputs of a case's run, compared as they come; at a checkpoint, the run ends when
// `stop` has become true.
class OutputCheck final : public OutputSink {
 public:
  OutputCheck(const std::vector<Word>& expected, const std::atomic<bool>* stop)
      : expected_(expected), stop_(stop) {}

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

  bool Checkpoint() override { return stop_ == nullptr || !stop_->load(std::memory_order_relaxed); }

  std::size_t count() const { return count_; }
  const std::string& difference() const { return difference_; }
  std::vector<Word> TakeKept() { return std::move(kept_); }

 private:
  const std::vector<Word>& expected_;
  const std::atomic<bool>* stop_;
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

std::vector<Word> FirstOf(const std::vector<Word>& values, std::size_t n) {
  return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(n, values.size()))};
}

}  // namespace

CaseResult RunCase(const ProgramWords& program, const GradingCase& c, std::uint64_t max_steps,
                   std::FILE* trace, const std::atomic<bool>* stop) {
  MachineState m = StartMachine(program);
  NumberList input(c.inputs);
  OutputCheck outputs(c.outputs, stop);
  CaseResult result;
  result.name = c.name;
  result.end = RunProgram(m, input, outputs, c.steps.value_or(max_steps), trace);
  result.points = c.points;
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
  if (difference.empty() && c.read_all && input.taken() < c.inputs.size()) {
    difference = Join("read ", input.taken(), " of ", c.inputs.size(), " inputs, expected all");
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
  result.output_count = outputs.count();
  result.outputs = outputs.TakeKept();
  result.inputs_read = input.taken();
  result.inputs = FirstOf(c.inputs, kKeptOutputs);
  result.input_count = c.inputs.size();
  result.expected = FirstOf(c.outputs, kKeptOutputs);
  result.expected_count = c.outputs.size();
  result.hint = c.hint;
  result.hidden = c.hidden;
  return result;
}

std::string_view SubmissionStatusName(SubmissionStatus status) {
  switch (status) {
    case SubmissionStatus::kGraded: return "graded";
    case SubmissionStatus::kNotGraded: return "not graded";
    case SubmissionStatus::kSkipped: return "skipped";
  }
  return "";
}

SubmissionStatus FileResult::status() const {
  if (skipped) return SubmissionStatus::kSkipped;
  return graded() ? SubmissionStatus::kGraded : SubmissionStatus::kNotGraded;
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

std::string StudentName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

namespace {

// Whether `name` ends in `extension` (".vas"), in any case, after at least one byte.
bool EndsInExtension(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         SameIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

}  // namespace

SubmissionKind SubmissionKindOf(std::string_view name) {
  return EndsInExtension(name, ".vas") ? SubmissionKind::kSource : SubmissionKind::kProgram;
}

bool IsSubmissionName(std::string_view name) {
  return EndsInExtension(name, ".vas") || EndsInExtension(name, ".obj");
}

FileResult NotGraded(std::string name, std::string error, const std::vector<GradingCase>& cases) {
  FileResult file;
  file.name = std::move(name);
  file.error = std::move(error);
  file.case_count = static_cast<int>(cases.size());
  for (const GradingCase& c : cases) file.points_possible += c.points;
  return file;
}

FileResult Skipped(std::string name, std::string why) {
  FileResult file;
  file.name = std::move(name);
  file.error = std::move(why);
  file.skipped = true;
  return file;
}

FileResult GradeSubmission(std::string name, std::string_view bytes,
                           const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                           std::FILE* trace, const CaseDone& case_done,
                           const std::atomic<bool>* stop) {
  if (SubmissionKindOf(name) == SubmissionKind::kSource) {
    return GradeSource(std::move(name), bytes, cases, max_steps, trace, case_done, stop);
  }
  return GradeProgram(std::move(name), bytes, cases, max_steps, trace, case_done, stop);
}

FileResult GradeProgram(std::string name, std::string_view bytes,
                        const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                        std::FILE* trace, const CaseDone& case_done,
                        const std::atomic<bool>* stop) {
  // Load would read either as a program of zeros, or nearly so: neither is one that a
  // student meant to hand in.
  if (bytes.size() > 1 && LooksLikeUtf16(bytes)) {
    return NotGraded(std::move(name), "UTF-16 text, not a program file", cases);
  }
  if (bytes.size() > 1 && bytes.find_first_of("0123456789") == std::string_view::npos) {
    return NotGraded(std::move(name), "no digit in the file: not a program file", cases);
  }
  ProgramWords program{};
  if (const FileError error = ReadProgramBytes(bytes, program); error != FileError::kNone) {
    FileResult file = NotGraded(std::move(name), std::string(FileErrorMessage(error)), cases);
    if (error == FileError::kPastEnd) file.hint = PastEndHint(bytes);
    return file;
  }
  return GradeWords(std::move(name), program, cases, max_steps, trace, case_done, stop);
}

FileResult GradeSource(std::string name, std::string_view source,
                       const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                       std::FILE* trace, const CaseDone& case_done,
                       const std::atomic<bool>* stop) {
  // The errors listed are all that is kept of them, however many the source has.
  const Assembly assembly = Assemble(source, kListedSourceErrors);
  if (assembly.error_count == 0) {
    return GradeWords(std::move(name), assembly.words, cases, max_steps, trace, case_done, stop);
  }
  const std::size_t n = assembly.error_count;
  FileResult file = NotGraded(
      std::move(name), Join("the source does not assemble (", Counted(n, "error", "errors"), ')'),
      cases);
  for (const SourceError& error : assembly.errors) {
    const std::string text = SourceErrorText(file.name, error);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      file.details.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
  }
  return file;
}

FileResult GradeWords(std::string name, const ProgramWords& words,
                      const std::vector<GradingCase>& cases, std::uint64_t max_steps,
                      std::FILE* trace, const CaseDone& case_done,
                      const std::atomic<bool>* stop) {
  FileResult file = NotGraded(std::move(name), "", cases);
  file.cases.reserve(cases.size());
  for (const GradingCase& c : cases) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    if (trace != nullptr) {
      std::fprintf(trace, "%s\n", ShownText(Join(file.name, ": case ", c.name)).c_str());
    }
    file.cases.push_back(RunCase(words, c, max_steps, trace, stop));
    if (case_done) case_done(file.cases.back());
  }
  return file;
}

}  // namespace veldan
