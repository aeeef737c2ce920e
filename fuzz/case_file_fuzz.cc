// Fuzz target: any bytes as a case file for veldan-run --check.
//
// ParseCaseFile gives cases or faults, never a crash; each fault lies on a line of the
// file (or on the file as a whole) and says something; the faults as written hold no
// raw control byte. A file it accepts has a case, and the cases printed back
// (CaseFileText) read back as the same cases.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "runner/case_file.h"

namespace {

using veldan::Diagnostic;
using veldan::GradingCase;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<GradingCase> cases;
  const std::vector<Diagnostic> faults = veldan::ParseCaseFile(text, cases);

  int lines = 1;
  for (char c : text) lines += c == '\n';
  int last = 0;
  for (const Diagnostic& fault : faults) {
    FUZZ_CHECK(fault.line >= 0 && fault.line <= lines);
    FUZZ_CHECK(fault.line >= last);
    FUZZ_CHECK(!fault.message.empty());
    last = fault.line;
  }
  const std::string written = veldan::CaseFileFaultText("f", faults);
  for (char c : written) {
    FUZZ_CHECK(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f));
  }
  if (!faults.empty()) return 0;

  FUZZ_CHECK(!cases.empty());
  const std::string printed = veldan::CaseFileText(cases);
  std::vector<GradingCase> again;
  FUZZ_CHECK(veldan::ParseCaseFile(printed, again).empty());
  FUZZ_CHECK(again.size() == cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) FUZZ_CHECK(again[k].SameAs(cases[k]));
  return 0;
}
