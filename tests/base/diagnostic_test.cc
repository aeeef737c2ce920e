// What a reader of a text reports, as a message about a named file.
#include "base/diagnostic.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(DiagnosticText, NamesThePlaceAsFarAsItIsKnown) {
  struct Case {
    Diagnostic diagnostic;
    const char* kind;
    const char* text;
  };
  const Case cases[] = {
      {{3, 7, "unknown mnemonic 'LDX'"}, "error", "a.vas:3:7: error: unknown mnemonic 'LDX'"},
      {{3, 0, "a second ac"}, "error", "a.vas:3: error: a second ac"},
      {{0, 0, "the file is empty"}, "error", "a.vas: error: the file is empty"},
      {{0, 5, "no line, so no column"}, "note", "a.vas: note: no line, so no column"},
      {{2, 1, "first defined here"}, "", "a.vas:2:1: first defined here"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiagnosticText("a.vas", c.kind, c.diagnostic), c.text);
  }
}

}  // namespace
}  // namespace veldan::testing
