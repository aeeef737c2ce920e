#include "web/studio/studio.h"

#include <utility>

#include "assembler/assembler.h"
#include "assembler/disassembler.h"
#include "base/shown_text.h"
#include "base/text.h"
#include "files/program_disk.h"
#include "machine/instruction_set.h"
#include "runner/program_run.h"

namespace veldan {

namespace {

std::string Number(long long n) { return std::to_string(n); }

// {"line": L, "column": C, "text": "L:C: KIND: MESSAGE"}, without "KIND: " when `kind` is "".
std::string PlacedMessage(const Diagnostic& diagnostic, std::string_view kind) {
  const std::string where = Number(diagnostic.line) + ":" + Number(diagnostic.column) + ": ";
  const std::string text = kind.empty() ? diagnostic.message : Join(kind, ": ", diagnostic.message);
  return "{\"line\": " + Number(diagnostic.line) + ", \"column\": " + Number(diagnostic.column) +
         ", \"text\": " + JsonString(where + text) + "}";
}

template <class Numbers>
std::string NumbersJson(const Numbers& numbers) {
  std::string json = "[";
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) json += ", ";
    json += Number(numbers[k]);
  }
  return json + "]";
}

}  // namespace

std::string AssemblyJson(std::string_view source) {
  const Assembly assembly = Assemble(source);
  if (assembly.errors.empty()) {
    return "{\"filled\": " + Number(assembly.filled) + ", \"words\": " +
           NumbersJson(assembly.words) + ", \"lines\": " + NumbersJson(assembly.lines) +
           ", \"errors\": 0, \"messages\": []}";
  }
  std::string json = "{\"errors\": " + Number(static_cast<long long>(assembly.errors.size())) +
                     ", \"messages\": [";
  bool first = true;
  for (const SourceError& error : assembly.errors) {
    if (!first) json += ", ";
    first = false;
    json += PlacedMessage(error, "");
    if (error.note) json += ", " + PlacedMessage(*error.note, "note");
  }
  return json + "]}";
}

std::string InstructionsJson() {
  std::string json = "[";
  for (const Instruction& instruction : kInstructions) {
    std::string code;
    std::string operand;
    std::string example(instruction.mnemonic);
    switch (instruction.operand) {
      case OperandKind::kNone:
        code = Number(instruction.word);
        break;
      case OperandKind::kValue:
        code = Number(instruction.word) + " n";
        operand = "#n";
        example += " #5";
        break;
      case OperandKind::kBox:
        code = Number(instruction.word / 100) + "AA";
        operand = "AA";
        example += " 20";
        break;
    }
    if (json.size() > 1) json += ", ";
    json += "{\"code\": " + JsonString(code) +
            ", \"mnemonic\": " + JsonString(instruction.mnemonic) +
            ", \"operand\": " + JsonString(operand) +
            ", \"does\": " + JsonString(instruction.does) +
            ", \"example\": " + JsonString(example) + "}";
  }
  return json + "]";
}

std::string ExerciseJson(std::string_view name, std::string_view bytes) {
  Exercise exercise;
  const std::vector<Diagnostic> faults = ParseExercise(bytes, exercise);
  if (!faults.empty()) {
    return "{\"faults\": " + JsonString(CaseFileFaultText(name, faults)) + "}";
  }
  long long hidden = 0;
  for (const GradingCase& c : exercise.cases) hidden += c.hidden ? 1 : 0;
  return "{\"faults\": \"\", \"title\": " + JsonString(exercise.about.title) +
         ", \"text\": " + JsonString(exercise.about.text) +
         ", \"source\": " + JsonString(exercise.about.source) +
         ", \"cases\": " + Number(static_cast<long long>(exercise.cases.size())) +
         ", \"hidden\": " + Number(hidden) + "}";
}

std::string ListingJson(const ProgramWords& words) {
  const Disassembly disassembly = Disassemble(words);
  if (disassembly.errors.empty()) {
    return "{\"listing\": " + JsonString(disassembly.listing) + ", \"messages\": []}";
  }
  std::string json = "{\"messages\": [";
  for (std::size_t k = 0; k < disassembly.errors.size(); ++k) {
    if (k > 0) json += ", ";
    json += "{\"text\": " + JsonString(disassembly.errors[k].message) + "}";
  }
  return json + "]}";
}

std::string PageGrading::ReadCases(std::string name, std::string_view bytes, std::uint64_t size) {
  case_file_ = std::move(name);
  cases_.clear();
  files_.clear();
  if (CheckFileSize(size) != FileError::kNone) {
    return ShownText(case_file_ + ": " + TooLargeMessage(size)) + "\n";
  }
  return CaseFileFaultText(case_file_, ParseCaseFile(bytes, cases_));
}

std::size_t PageGrading::LeaveOutHidden() {
  return std::erase_if(cases_, [](const GradingCase& c) { return c.hidden; });
}

void PageGrading::GradeFile(std::string name, std::string_view bytes, std::uint64_t size,
                            const CaseDone& case_done) {
  if (CheckFileSize(size) != FileError::kNone) {
    files_.push_back(NotGraded(std::move(name), TooLargeMessage(size), cases_));
    return;
  }
  files_.push_back(
      GradeSubmission(std::move(name), bytes, cases_, kDefaultMaxSteps, nullptr, case_done));
}

void PageGrading::GradeWords(std::string name, const ProgramWords& words,
                             const CaseDone& case_done) {
  files_.push_back(
      veldan::GradeWords(std::move(name), words, cases_, kDefaultMaxSteps, nullptr, case_done));
}

std::string PageGrading::Summary() const {
  std::string line = GradingSummary(files_);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string PageGrading::Report(ReportFormat format) const {
  return GradingReport(format, case_file_, files_);
}

std::string PageGrading::Messages() const {
  std::string text;
  for (const FileResult& file : files_) {
    if (file.graded()) continue;
    text += ShownText(file.name + ": " + file.error) + "\n";
    if (!file.hint.empty()) text += ShownText(file.name + ": hint: " + file.hint) + "\n";
  }
  return text;
}

}  // namespace veldan
