#include "runner/runner.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/shown_text.h"
#include "base/version.h"
#include "files/program_disk.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "runner/options.h"
#include "runner/process_io.h"
#include "runner/program_run.h"
#include "runner/text.h"

namespace veldan {

namespace {

constexpr int kUsageOrFileStatus = 2;

// Writes `text` whole, whatever bytes it holds.
void Write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// One line on `err`: "veldan-run: " and `line`, shown as text from outside is.
void Message(std::FILE* err, std::string_view line) {
  Write(err, ShownText(Join("veldan-run: ", line)) + '\n');
}

// "veldan-run: NAME: why", and the hint for it on a line of its own when there is one.
void FileMessage(std::FILE* err, std::string_view name, std::string_view why,
                 std::string_view hint) {
  Message(err, Join(name, ": ", why));
  if (!hint.empty()) Message(err, Join(name, ": hint: ", hint));
}

// Whether everything written to `out` has gone out; tells why not on `err`.
bool Flushed(std::FILE* out, std::FILE* err) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  Message(err, "standard output: write error");
  return false;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}

int Run(const RunnerOptions& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  const std::string& path = options.files.front();
  std::string bytes;
  ProgramWords program{};
  std::uint64_t size = 0;
  FileError error = ReadFile(path, bytes, &size);
  if (error == FileError::kNone) error = ReadProgramBytes(bytes, program);
  if (error != FileError::kNone) {
    FileMessage(err, path, ReadErrorMessage(error, size),
                error == FileError::kPastEnd ? PastEndHint(bytes) : "");
    return kUsageOrFileStatus;
  }

  // A trace is written in blocks, not line by line.
  std::FILE* trace = options.trace ? err : nullptr;
  if (trace != nullptr) std::setvbuf(trace, nullptr, _IOFBF, std::size_t{1} << 16);

  EndingSignals signals;
  PrintedOutput output(out, trace, signals);
  MachineState m = StartMachine(program);
  RunEnd end;
  if (options.has_input) {
    InputNumbers input(options.input);
    end = RunProgram(m, input, output, options.max_steps, trace);
  } else {
    std::fflush(in);  // nothing of standard input is read through `in` from here on
    DescriptorInput bytes_in(::fileno(in), output, signals);
    InputNumbers input(bytes_in);
    end = RunProgram(m, input, output, options.max_steps, trace);
  }

  if (signals.Came()) {
    Flushed(out, err);
    Message(err, Join("box ", end.box, ", step ", end.steps, ": stopped by ",
                      SignalName(signals.which())));
    std::fflush(nullptr);
    signals.EndByIt();
  }
  if (!Flushed(out, err)) return kUsageOrFileStatus;
  Write(err, ShownText(StopMessage(end)) + '\n');
  std::fflush(err);
  if (!options.dump.empty()) {
    if (const FileError dumped = WriteProgramFile(options.dump, m.Memory);
        dumped != FileError::kNone) {
      Message(err, Join(options.dump, ": ", FileErrorMessage(dumped)));
      return kUsageOrFileStatus;
    }
  }
  return StopStatus(end.kind);
}

// A program file to grade, and why it cannot be, when that is known before reading it.
struct Submission {
  std::string path;
  std::string not_graded;  // "" when it is to be read
};

// Adds the program files that `operand` stands for: itself, or, for a folder, the
// program files in it (ListProgramFiles). A folder that cannot be read, or holds none,
// is a submission not graded in its own name.
void AddSubmissions(const std::string& operand, std::vector<Submission>& submissions) {
  if (!IsFolder(operand)) {
    submissions.push_back({operand, ""});
    return;
  }
  std::vector<std::filesystem::path> files;
  if (const FileError error = ListProgramFiles(operand, files); error != FileError::kNone) {
    submissions.push_back({operand, std::string(FileErrorMessage(error))});
  } else if (files.empty()) {
    submissions.push_back({operand, "no program file (*.OBJ) in the folder"});
  }
  for (const std::filesystem::path& file : files) submissions.push_back({file.string(), ""});
}

int Grade(const RunnerOptions& options, std::FILE* out, std::FILE* err) {
  std::string text;
  std::uint64_t size = 0;
  if (const FileError error = ReadFile(options.check, text, &size); error != FileError::kNone) {
    Message(err, Join(options.check, ": ", ReadErrorMessage(error, size)));
    return kUsageOrFileStatus;
  }
  std::vector<GradingCase> cases;
  const std::vector<CaseFileError> faults = ParseCaseFile(text, cases);
  if (!faults.empty()) {
    Write(err, CaseFileFaultText(options.check, faults));
    return kUsageOrFileStatus;
  }

  std::vector<Submission> submissions;
  for (const std::string& operand : options.files) AddSubmissions(operand, submissions);

  const ReportFormat format = options.json  ? ReportFormat::kJson
                              : options.csv ? ReportFormat::kCsv
                                            : ReportFormat::kText;
  std::vector<FileResult> results;
  for (const Submission& submission : submissions) {
    FileResult file;
    std::string bytes;
    if (!submission.not_graded.empty()) {
      file = NotGraded(submission.path, submission.not_graded, cases);
    } else if (const FileError error = ReadFile(submission.path, bytes, &size);
               error != FileError::kNone) {
      file = NotGraded(submission.path, ReadErrorMessage(error, size), cases);
    } else {
      file = GradeProgram(submission.path, bytes, cases, options.max_steps);
    }
    if (!file.graded()) FileMessage(err, file.name, file.error, file.hint);
    if (format == ReportFormat::kText) {
      Write(out, FileReport(file));
      std::fflush(out);
    }
    results.push_back(std::move(file));
  }
  Write(out, format == ReportFormat::kText ? GradingSummary(results)
                                           : GradingReport(format, options.check, results));
  if (!Flushed(out, err)) return kUsageOrFileStatus;
  return GradingStatus(results);
}

}  // namespace

int RunRunner(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
              std::FILE* err) {
  RunnerOptions options;
  std::string error;
  if (!ParseRunnerOptions(argc, argv, options, error)) {
    Message(err, error);
    return kUsageOrFileStatus;
  }
  if (options.help) {
    Write(out, kRunnerHelp);
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  if (options.version) {
    Write(out, Join("veldan-run ", kVersion, '\n'));
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  return options.check.empty() ? Run(options, in, out, err) : Grade(options, out, err);
}

}  // namespace veldan
