#include "runner/grading.h"

#include <cstdio>

#include "files/program_disk.h"
#include "runner/text.h"

namespace veldan {

namespace {

// The outputs of a case's run, compared as they come.
class OutputCheck final : public OutputSink {
 public:
  explicit OutputCheck(const std::vector<Word>& expected) : expected_(expected) {}

  void Put(Word value) override {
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

 private:
  const std::vector<Word>& expected_;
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
  CaseResult result{c.name, "", RunProgram(m, input, outputs, max_steps, nullptr)};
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
  return result;
}

int FileResult::passed() const {
  int n = 0;
  for (const CaseResult& c : cases) n += c.passed() ? 1 : 0;
  return n;
}

int FileResult::failed() const { return static_cast<int>(cases.size()) - passed(); }

FileResult GradeFile(const std::string& path, const std::vector<GradingCase>& cases,
                     std::uint64_t max_steps) {
  FileResult file{path, "", {}};
  ProgramWords program{};
  const FileError error = ReadProgramFile(path, program);
  if (error != FileError::kNone) {
    file.error = FileErrorMessage(error);
    return file;
  }
  for (const GradingCase& c : cases) file.cases.push_back(RunCase(program, c, max_steps));
  return file;
}

std::string FileReport(const FileResult& file) {
  if (!file.error.empty()) return Join(file.path, ": not graded: ", file.error, '\n');
  std::string text;
  for (const CaseResult& c : file.cases) {
    text += c.passed() ? Join("PASS ", c.name, '\n')
                       : Join("FAIL ", c.name, ": ", c.difference, '\n');
  }
  text += Join(file.path, ": ", file.passed(), " passed, ", file.failed(), " failed\n");
  return text;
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
    } else if (c < 0x80) {
      json += static_cast<char>(c);
      ++i;
    } else {
      // A whole UTF-8 sequence of two to four bytes is kept; anything else is replaced.
      const std::size_t length = c >= 0xf5   ? 0
                                 : c >= 0xf0 ? 4
                                 : c >= 0xe0 ? 3
                                 : c >= 0xc2 ? 2
                                             : 0;
      bool whole = length != 0 && i + length <= text.size();
      for (std::size_t k = 1; whole && k < length; ++k) {
        whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
      }
      if (whole && length == 3) {  // no overlong forms, no surrogates
        const auto second = static_cast<unsigned char>(text[i + 1]);
        whole = !(c == 0xe0 && second < 0xa0) && !(c == 0xed && second >= 0xa0);
      } else if (whole && length == 4) {
        const auto second = static_cast<unsigned char>(text[i + 1]);
        whole = !(c == 0xf0 && second < 0x90) && !(c == 0xf4 && second >= 0x90);
      }
      if (whole) {
        json.append(text.substr(i, length));
        i += length;
      } else {
        json += "\\ufffd";
        ++i;
      }
    }
  }
  json += '"';
  return json;
}

std::string GradingJson(const std::string& case_file, const std::vector<FileResult>& files) {
  int passed = 0;
  int failed = 0;
  std::string json = Join("{\n  \"cases\": ", JsonString(case_file), ",\n  \"files\": [");
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileResult& file = files[f];
    passed += file.passed();
    failed += file.failed();
    json += f == 0 ? "\n" : ",\n";
    json += Join("    {\n      \"file\": ", JsonString(file.path), ",\n      \"error\": ");
    json += file.error.empty() ? "null" : JsonString(file.error);
    json += Join(",\n      \"passed\": ", file.passed(), ",\n      \"failed\": ", file.failed(),
                 ",\n      \"cases\": [");
    for (std::size_t k = 0; k < file.cases.size(); ++k) {
      const CaseResult& c = file.cases[k];
      json += k == 0 ? "\n" : ",\n";
      json += Join("        {\"name\": ", JsonString(c.name),
                   ", \"passed\": ", c.passed() ? "true" : "false",
                   ", \"difference\": ", c.passed() ? "null" : JsonString(c.difference),
                   ", \"stop\": \"", StopKindName(c.end.kind), "\", \"box\": ", c.end.box,
                   ", \"steps\": ", c.end.steps, ", \"message\": ", JsonString(c.end.what), '}');
    }
    json += file.cases.empty() ? "]\n    }" : "\n      ]\n    }";
  }
  json += files.empty() ? "],\n" : "\n  ],\n";
  json += Join("  \"passed\": ", passed, ",\n  \"failed\": ", failed, "\n}\n");
  return json;
}

}  // namespace veldan
