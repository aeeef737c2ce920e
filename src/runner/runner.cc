#include "runner/runner.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "base/shown_text.h"
#include "base/text.h"
#include "base/version.h"
#include "files/program_disk.h"
#include "runner/case_file.h"
#include "runner/grading.h"
#include "runner/options.h"
#include "runner/process_io.h"
#include "runner/program_run.h"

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

// Where the documents are: installed beside the executable's folder, or else in the
// sources.
std::string DocumentsFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path docs =
        (exe.parent_path() / VELDAN_DOCS_FROM_BIN).lexically_normal();
    if (IsFolder(docs)) return docs.string();
  }
  return "docs/ of VELDAN's sources";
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
  if (!options.dump.empty() && SameFile(options.dump, path)) {
    Message(err, Join("--dump ", options.dump,
                      " is the program file that runs: the dump would replace it; name another"));
    return kUsageOrFileStatus;
  }
  ProgramWords program{};
  if (ProgramFileFailure failure; ReadProgramFile(path, program, &failure) != FileError::kNone) {
    FileMessage(err, path, failure.message, failure.hint);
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

// A submission to grade, or an entry whose result is known before anything is read.
struct Submission {
  std::string path;
  std::optional<FileResult> known;  // not graded or skipped, for a reason found already
};

// Why an entry of a folder, named `name` and of `kind`, is not read as a submission; ""
// when it is one. A link is one only when links are followed.
std::string EntryProblem(const std::string& path, std::string_view name, EntryKind kind,
                         bool follow_links, bool& not_graded) {
  not_graded = false;
  const bool hidden = name.starts_with('.');
  if (kind == EntryKind::kLink && follow_links) kind = LinkTargetKind(path);
  switch (kind) {
    case EntryKind::kFolder: return hidden ? "a hidden folder" : "a folder";
    case EntryKind::kLink: {
      const EntryKind target = LinkTargetKind(path);
      if (target == EntryKind::kFolder) return "a link to a folder";
      if (!IsSubmissionName(name) || hidden) return "a link, not a program file or source";
      not_graded = true;
      return "a link: hand in the file itself";
    }
    case EntryKind::kNone:
      if (!IsSubmissionName(name) || hidden) return "a link that leads nowhere";
      not_graded = true;
      return "a link that leads nowhere";
    case EntryKind::kOther: return "not a regular file";
    case EntryKind::kFile: break;
  }
  if (hidden) return "a hidden file";
  if (!IsSubmissionName(name)) return "not a program file or source (*.OBJ, *.vas)";
  return "";
}

// The name of a submission without its extension, which a source and a program file of
// one submission share.
std::string_view Stem(std::string_view name) { return name.substr(0, name.rfind('.')); }

// Adds the entries of the folder `folder`: each submission (a source and a program file
// of one stem are one: the source), and every other entry as skipped or not graded, in
// the order of their names. A folder that cannot be read, or holds no submission, is a
// submission not graded in its own name.
void AddFolder(const std::string& folder, const RunnerOptions& options,
               const std::vector<GradingCase>& cases, std::vector<Submission>& submissions) {
  std::vector<FolderEntry> entries;
  if (const FileError error = ListFolder(folder, entries); error != FileError::kNone) {
    submissions.push_back({folder, NotGraded(folder, std::string(FileErrorMessage(error)), cases)});
    return;
  }
  const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
  // The stems of the sources that are submissions: their program files are set aside.
  std::set<std::string_view> sources;
  std::vector<std::string> problems(entries.size());
  std::vector<bool> not_graded(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    bool refused = false;
    problems[k] = EntryProblem(prefix + entries[k].name, entries[k].name, entries[k].kind,
                               options.follow_links, refused);
    not_graded[k] = refused;
    if ((problems[k].empty() || refused) &&
        SubmissionKindOf(entries[k].name) == SubmissionKind::kSource) {
      sources.insert(Stem(entries[k].name));
    }
  }
  bool any = false;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::string& name = entries[k].name;
    std::string path = prefix + name;
    const bool submission = problems[k].empty() || not_graded[k];
    if (submission && SubmissionKindOf(name) == SubmissionKind::kProgram &&
        sources.count(Stem(name)) > 0) {
      std::string source;
      for (const FolderEntry& entry : entries) {
        if (Stem(entry.name) == Stem(name) &&
            SubmissionKindOf(entry.name) == SubmissionKind::kSource) {
          source = entry.name;
        }
      }
      submissions.push_back({path, Skipped(path, Join("set aside: the source ", source,
                                                      " is graded in its place"))});
      continue;
    }
    if (problems[k].empty()) {
      submissions.push_back({std::move(path), std::nullopt});
      any = true;
    } else if (not_graded[k]) {
      submissions.push_back({path, NotGraded(path, problems[k], cases)});
      any = true;
    } else {
      submissions.push_back({path, Skipped(path, problems[k])});
    }
  }
  if (!any) {
    submissions.push_back(
        {folder, NotGraded(folder, "no program file or source (*.OBJ, *.vas) in the folder", cases)});
  }
}

// Adds what `operand` of the command line stands for: a folder's entries (AddFolder), or
// itself. A link is not graded unless links are followed, and a link to a folder is
// skipped ("dir/", with its slash, names the folder it leads to).
void AddOperand(const std::string& operand, const RunnerOptions& options,
                const std::vector<GradingCase>& cases, std::vector<Submission>& submissions) {
  EntryKind kind = EntryKindOf(operand);
  if (kind == EntryKind::kLink) {
    const EntryKind target = LinkTargetKind(operand);
    if (target == EntryKind::kFolder && !options.follow_links) {
      submissions.push_back(
          {operand, Skipped(operand, "a link to a folder: name it with a / after it, or give "
                                     "--follow-links")});
      return;
    }
    if (!options.follow_links) {
      submissions.push_back({operand, NotGraded(operand, "a link: hand in the file itself", cases)});
      return;
    }
    kind = target;
  }
  if (kind == EntryKind::kFolder) {
    AddFolder(operand, options, cases, submissions);
  } else {
    submissions.push_back({operand, std::nullopt});
  }
}

// Grades one submission: reads it, unless its result is known, and grades it as its kind.
// Once `stop` is true, what it gives is not to be reported.
FileResult GradeOne(const Submission& submission, const std::vector<GradingCase>& cases,
                    const RunnerOptions& options, std::FILE* trace,
                    const std::atomic<bool>& stop) {
  if (submission.known.has_value()) return *submission.known;
  std::string bytes;
  std::uint64_t size = 0;
  if (const FileError error = ReadFile(submission.path, bytes, &size); error != FileError::kNone) {
    return NotGraded(submission.path, ReadErrorMessage(error, size), cases);
  }
  return GradeSubmission(submission.path, bytes, cases, options.max_steps, trace, {}, &stop);
}

// Writes `text` whole to `out` in one write where it can, so that the report of one
// submission is never cut by another process writing to the same pipe or file.
void WriteBlock(std::FILE* out, std::string_view text) {
  std::fflush(out);
  const int fd = ::fileno(out);
  if (fd < 0) {
    Write(out, text);
    return;
  }
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Write(out, text);  // the error stays on the stream, for Flushed
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The threads this process may run on.
unsigned UsableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

// The grading of every submission on `jobs` threads. Each result goes to the writer in
// order, as soon as it and all before it are graded; the threads run no more than `jobs`
// submissions ahead of the one the writer waits for, so that at most about `jobs` results
// are held at once, however many submissions there are and however long one of them runs.
class Grading {
 public:
  Grading(const std::vector<Submission>& submissions, const std::vector<GradingCase>& cases,
          const RunnerOptions& options, unsigned jobs, std::FILE* trace)
      : submissions_(submissions), cases_(cases), options_(options), trace_(trace),
        window_(std::max(1u, jobs)) {}

  // Grades, handing each result to `done` in order, until every submission is graded or
  // Stop is called; no result is handed over once it has been. Returns whether it was.
  bool Run(const std::function<void(FileResult)>& done) {
    const std::size_t count = submissions_.size();
    const std::size_t threads = std::min<std::size_t>(window_.size(), count);
    if (threads <= 1) {
      for (const Submission& submission : submissions_) {
        FileResult result = GradeOne(submission, cases_, options_, trace_, stop_);
        if (stop_) break;
        done(std::move(result));
      }
      return stop_;
    }
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back([this] { Work(); });
    for (std::size_t k = 0; k < count; ++k) {
      FileResult result;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || Slot(k).has_value(); });
        if (stop_) break;
        result = std::move(*Slot(k));
        Slot(k).reset();
        waited_for_ = k + 1;
      }
      changed_.notify_all();
      done(std::move(result));
    }
    for (std::thread& worker : workers) worker.join();
    return stop_;
  }

  // Ends the grading as soon as it can; from any thread.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::optional<FileResult>& Slot(std::size_t k) { return window_[k % window_.size()]; }

  // A thread's work: the next submission, while it is no further ahead than the window.
  void Work() {
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return stop_ || next_ >= submissions_.size() || next_ < waited_for_ + window_.size();
        });
        if (stop_ || next_ >= submissions_.size()) return;
        k = next_++;
      }
      FileResult result = GradeOne(submissions_[k], cases_, options_, nullptr, stop_);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        Slot(k) = std::move(result);
      }
      changed_.notify_all();
    }
  }

  const std::vector<Submission>& submissions_;
  const std::vector<GradingCase>& cases_;
  const RunnerOptions& options_;
  std::FILE* trace_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<FileResult>> window_;  // the result of k at k % its size
  std::size_t next_ = 0;        // the next submission a thread takes
  std::size_t waited_for_ = 0;  // the next result the writer takes
};

// Parts of a report held until its end (Report::OpensWithCounts): in a temporary file,
// where one can be made, so that they take no memory; else in memory.
class HeldParts {
 public:
  HeldParts() : file_(std::tmpfile()) {}
  ~HeldParts() {
    if (file_ != nullptr) std::fclose(file_);
  }
  HeldParts(const HeldParts&) = delete;
  HeldParts& operator=(const HeldParts&) = delete;

  void Add(std::string_view part) {
    if (file_ == nullptr) {
      memory_ += part;
    } else {
      Write(file_, part);
    }
  }

  // Writes what is held to `out`; false when the temporary file failed.
  bool WriteTo(std::FILE* out) {
    if (file_ == nullptr) {
      WriteBlock(out, memory_);
      return true;
    }
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
    std::string block(std::size_t{1} << 16, '\0');
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file_)) > 0;) {
      WriteBlock(out, std::string_view(block).substr(0, n));
    }
    return !std::ferror(file_);
  }

 private:
  std::FILE* file_;
  std::string memory_;
};

// The first of `arguments` that names a file, folder or link here; "" when none does.
std::string_view FirstNamingAnEntry(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (EntryKindOf(argument) != EntryKind::kNone) return argument;
  }
  return "";
}

// Tells that `argument`, read as an option, names a file too.
void OptionNamesAFile(std::FILE* err, std::string_view argument) {
  Message(err, Join(Quoted(argument), " is read as an option, but it also names a file here: "
                    "put -- between the options and the file names"));
}

int Grade(const RunnerOptions& options, std::FILE* out, std::FILE* err) {
  std::string text;
  std::uint64_t size = 0;
  if (const FileError error = ReadFile(options.check, text, &size); error != FileError::kNone) {
    Message(err, Join(options.check, ": ", ReadErrorMessage(error, size)));
    return kUsageOrFileStatus;
  }
  std::vector<GradingCase> cases;
  const std::vector<Diagnostic> faults = ParseCaseFile(text, cases);
  if (!faults.empty()) {
    Write(err, CaseFileFaultText(options.check, faults));
    return kUsageOrFileStatus;
  }
  if (options.has_case) {
    std::erase_if(cases, [&](const GradingCase& c) { return c.name != options.only_case; });
    if (cases.empty()) {
      Message(err, Join("no case '", options.only_case, "' in ", options.check));
      return kUsageOrFileStatus;
    }
  }

  std::vector<Submission> submissions;
  for (const std::string& operand : options.files) {
    AddOperand(operand, options, cases, submissions);
  }

  // A trace is written in blocks, not line by line, and by one thread.
  std::FILE* trace = options.trace ? err : nullptr;
  if (trace != nullptr) std::setvbuf(trace, nullptr, _IOFBF, std::size_t{1} << 16);
  const unsigned jobs = trace != nullptr ? 1 : options.jobs != 0 ? options.jobs : UsableCores();

  std::size_t total = 0;  // the submissions, entries skipped left out
  for (const Submission& submission : submissions) {
    total += submission.known.has_value() && submission.known->skipped ? 0 : 1;
  }

  // SIGINT, SIGTERM and SIGHUP stop the grading: what was graded is reported, and the
  // report says that it stopped there.
  EndingSignals signals;
  Report report(options.format, options.check, options.report);
  std::optional<HeldParts> held;
  if (report.OpensWithCounts()) held.emplace();
  WriteBlock(out, report.Start());
  std::size_t reported = 0;  // submissions, entries skipped left out
  bool stopped = false;
  {
    Grading grading(submissions, cases, options, jobs, trace);
    SignalWatch watch(signals, [&grading] { grading.Stop(); });
    stopped = grading.Run([&](FileResult file) {
      if (file.status() == SubmissionStatus::kNotGraded) {
        FileMessage(err, file.name, file.error, file.hint);
      }
      reported += file.skipped ? 0 : 1;
      if (trace != nullptr) std::fflush(trace);
      std::string part = report.Submission(file);
      if (held.has_value()) {
        held->Add(part);
      } else {
        WriteBlock(out, part);
      }
    });
  }
  const bool interrupted = stopped && reported < total;
  if (interrupted) report.Interrupt(total);
  WriteBlock(out, report.Opening());
  const bool held_whole = !held.has_value() || held->WriteTo(out);
  WriteBlock(out, report.Finish());
  const bool flushed = Flushed(out, err);
  if (!held_whole) Message(err, "a temporary file of the report: read or write error");
  if (signals.which() != 0) {  // came while grading, or after its last submission
    if (interrupted) {
      Message(err, Join("interrupted after ", reported, " of ",
                        Counted(total, "submission", "submissions"), " by ",
                        SignalName(signals.which())));
    }
    std::fflush(nullptr);
    signals.EndByIt();
  }
  if (!flushed || !held_whole) return kUsageOrFileStatus;
  return report.Status();
}

}  // namespace

int RunRunner(int argc, const char* const* argv, std::FILE* in, std::FILE* out,
              std::FILE* err) {
  RunnerOptions options;
  std::string error;
  if (!ParseRunnerOptions(argc, argv, options, error)) {
    Message(err, error);
    // A file whose name starts with "-", put among the options by a shell's "*".
    std::vector<std::string> dashed;
    for (int k = 1; k < argc && std::string_view(argv[k]) != "--"; ++k) {
      if (argv[k][0] == '-' && argv[k][1] != '\0') dashed.emplace_back(argv[k]);
    }
    if (const std::string_view file = FirstNamingAnEntry(dashed); !file.empty()) {
      OptionNamesAFile(err, file);
    }
    return kUsageOrFileStatus;
  }
  // With --check, a shell's "*" may have put a file among the options, even --help.
  if (!options.check.empty()) {
    if (const std::string_view file = FirstNamingAnEntry(options.option_arguments);
        !file.empty()) {
      OptionNamesAFile(err, file);
      return kUsageOrFileStatus;
    }
  }
  if (options.help) {
    Write(out, RunnerHelp(DocumentsFolder()));
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  if (options.version) {
    Write(out, Join("veldan-run ", kVersion, '\n'));
    return Flushed(out, err) ? 0 : kUsageOrFileStatus;
  }
  return options.check.empty() ? Run(options, in, out, err) : Grade(options, out, err);
}

}  // namespace veldan
