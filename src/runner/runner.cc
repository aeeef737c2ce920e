#include "runner/runner.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "files/program_disk.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "runner/options.h"
#include "runner/program_run.h"
#include "runner/text.h"

namespace veldan {

namespace {

constexpr int kUsageOrFileStatus = 2;

void Message(std::FILE* err, const std::string& line) {
  std::fprintf(err, "veldan-run: %s\n", line.c_str());
}

// OUT of a plain run: the value in decimal on a line of its own. With a trace, the trace
// so far goes out first and the value at once, so the two stay in order on one terminal.
class PrintedOutput final : public OutputSink {
 public:
  PrintedOutput(std::FILE* out, std::FILE* trace) : out_(out), trace_(trace) {}

  void Put(Word value) override {
    if (trace_ != nullptr) std::fflush(trace_);
    std::fprintf(out_, "%d\n", value);
    if (trace_ != nullptr) std::fflush(out_);
  }

 private:
  std::FILE* out_;
  std::FILE* trace_;
};

// Whether everything written to `out` has gone out; tells why not on `err`.
bool Flushed(std::FILE* out, std::FILE* err) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  Message(err, "standard output: write error");
  return false;
}

int Run(const RunnerOptions& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  const std::string& path = options.files.front();
  ProgramWords program{};
  if (const FileError error = ReadProgramFile(path, program); error != FileError::kNone) {
    Message(err, Join(path, ": ", FileErrorMessage(error)));
    return kUsageOrFileStatus;
  }

  // A trace is written in blocks, not line by line.
  std::FILE* trace = options.trace ? err : nullptr;
  if (trace != nullptr) std::setvbuf(trace, nullptr, _IOFBF, std::size_t{1} << 16);

  InputNumbers input = options.has_input ? InputNumbers(options.input)
                                         : InputNumbers(in, ::isatty(::fileno(in)) != 0);
  PrintedOutput output(out, trace);
  MachineState m = StartMachine(program);
  const RunEnd end = RunProgram(m, input, output, options.max_steps, trace);

  if (!Flushed(out, err)) return kUsageOrFileStatus;
  std::fprintf(err, "%s\n", StopMessage(end).c_str());
  std::fflush(err);
  if (!options.dump.empty()) {
    if (const FileError error = WriteProgramFile(options.dump, m.Memory);
        error != FileError::kNone) {
      Message(err, Join(options.dump, ": ", FileErrorMessage(error)));
      return kUsageOrFileStatus;
    }
  }
  return StopStatus(end.kind);
}

int Grade(const RunnerOptions& options, std::FILE* out, std::FILE* err) {
  std::string text;
  if (const FileError error = ReadFile(options.check, text); error != FileError::kNone) {
    Message(err, Join(options.check, ": ", FileErrorMessage(error)));
    return kUsageOrFileStatus;
  }
  std::vector<GradingCase> cases;
  const std::vector<CaseFileError> faults = ParseCaseFile(text, cases);
  for (const CaseFileError& fault : faults) {
    const std::string where =
        fault.line == 0 ? options.check : Join(options.check, ':', fault.line);
    std::fprintf(err, "%s: %s\n", where.c_str(), fault.message.c_str());
  }
  if (!faults.empty()) return kUsageOrFileStatus;

  std::vector<FileResult> results;
  bool unreadable = false;
  bool failed = false;
  for (const std::string& path : options.files) {
    FileResult file = GradeFile(path, cases, options.max_steps);
    if (!file.error.empty()) {
      Message(err, path + ": " + file.error);
      unreadable = true;
    }
    failed = failed || file.failed() > 0;
    if (!options.json) {
      std::fputs(FileReport(file).c_str(), out);
      std::fflush(out);
    }
    results.push_back(std::move(file));
  }
  if (options.json) std::fputs(GradingJson(options.check, results).c_str(), out);
  if (!Flushed(out, err) || unreadable) return kUsageOrFileStatus;
  return failed ? 1 : 0;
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
    std::fwrite(kRunnerHelp.data(), 1, kRunnerHelp.size(), out);
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  if (options.version) {
    std::fprintf(out, "veldan-run %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  return options.check.empty() ? Run(options, in, out, err) : Grade(options, out, err);
}

}  // namespace veldan
