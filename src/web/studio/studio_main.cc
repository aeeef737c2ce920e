// The page's second WebAssembly module, which the studio's worker (studio/worker.js) loads:
// the assembler, the listing and grading of studio.h. Texts come in as bytes with their
// size and go out as NUL-terminated UTF-8 made with malloc, which the worker frees; the
// grading is an object the worker holds and deletes, and tells of each case it has done
// (Module.caseDone). Sizes are doubles, exact to 2^53.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "web/studio/studio.h"

// Tells the worker that the grading has done one more case.
EM_JS(void, studio_case_done, (), {
  if (Module.caseDone) Module.caseDone();
});

namespace {

const veldan::CaseDone kTellCaseDone = [](const veldan::CaseResult&) { studio_case_done(); };

std::string_view Bytes(const char* bytes, int size) {
  return {bytes, static_cast<std::size_t>(std::max(size, 0))};
}

veldan::ProgramWords Words(const std::int16_t* words) {
  veldan::ProgramWords boxes;
  std::copy(words, words + boxes.size(), boxes.begin());
  return boxes;
}

// `text` for the page, which frees it; nullptr when there is no memory for it.
char* Handed(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* studio_assemble(const char* source, int size) {
  return Handed(veldan::AssemblyJson(Bytes(source, size)));
}

EMSCRIPTEN_KEEPALIVE char* studio_listing(const std::int16_t* words) {
  return Handed(veldan::ListingJson(Words(words)));
}

// The program file of `words`, as Save writes it.
EMSCRIPTEN_KEEPALIVE char* studio_program_text(const std::int16_t* words) {
  return Handed(veldan::ProgramText(Words(words)));
}

// The machine's instructions, as the page's table lists them (InstructionsJson).
EMSCRIPTEN_KEEPALIVE char* studio_instructions() { return Handed(veldan::InstructionsJson()); }

// What the case file `name`, whose `size` bytes are at `bytes`, says as an exercise
// (ExerciseJson).
EMSCRIPTEN_KEEPALIVE char* studio_exercise(const char* name, const char* bytes, int size) {
  return Handed(veldan::ExerciseJson(name, Bytes(bytes, size)));
}

EMSCRIPTEN_KEEPALIVE veldan::PageGrading* studio_grading_new() { return new veldan::PageGrading; }

EMSCRIPTEN_KEEPALIVE void studio_grading_delete(veldan::PageGrading* grading) { delete grading; }

// The case file `name` of `size` bytes, whose first `length` bytes are at `bytes`.
EMSCRIPTEN_KEEPALIVE char* studio_grading_cases(veldan::PageGrading* grading, const char* name,
                                                const char* bytes, int length, double size) {
  return Handed(grading->ReadCases(name, Bytes(bytes, length), static_cast<std::uint64_t>(size)));
}

EMSCRIPTEN_KEEPALIVE int studio_grading_case_count(veldan::PageGrading* grading) {
  return static_cast<int>(grading->case_count());
}

// Leaves out the hidden cases; how many were left out.
EMSCRIPTEN_KEEPALIVE int studio_grading_leave_out_hidden(veldan::PageGrading* grading) {
  return static_cast<int>(grading->LeaveOutHidden());
}

EMSCRIPTEN_KEEPALIVE void studio_grading_file(veldan::PageGrading* grading, const char* name,
                                              const char* bytes, int length, double size) {
  grading->GradeFile(name, Bytes(bytes, length), static_cast<std::uint64_t>(size), kTellCaseDone);
}

EMSCRIPTEN_KEEPALIVE void studio_grading_words(veldan::PageGrading* grading, const char* name,
                                               const std::int16_t* words) {
  grading->GradeWords(name, Words(words), kTellCaseDone);
}

EMSCRIPTEN_KEEPALIVE char* studio_grading_summary(veldan::PageGrading* grading) {
  return Handed(grading->Summary());
}

// The report in the format named `format` as veldan-run's --format names it ("text",
// "csv", ...); the text report for a name it does not know.
EMSCRIPTEN_KEEPALIVE char* studio_grading_report(veldan::PageGrading* grading, const char* format) {
  veldan::ReportFormat named = veldan::ReportFormat::kText;
  veldan::ReportFormatNamed(format, named);
  return Handed(grading->Report(named));
}

EMSCRIPTEN_KEEPALIVE char* studio_grading_messages(veldan::PageGrading* grading) {
  return Handed(grading->Messages());
}

}  // extern "C"
