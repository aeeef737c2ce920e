// How a value is written: FormatNumber through its templates.
#include "base/number_text.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(FormatNumber, RendersThroughTheThreeTemplates) {
  struct Case {
    const char* pattern;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {"####", 7, "   7"},       {"####", -25, " -25"},       {"####", -999, "-999"},
      {"####", 9999, "9999"},    {"####", 0, "   0"},         {"####", 10000, "%10000"},
      {"####", -1000, "%-1000"}, {"####", -32768, "%-32768"}, {"####", 32767, "%32767"},
      {" # ", 0, " 0 "},         {" # ", 9, " 9 "},           {" ## ", 0, "  0 "},
      {" ## ", 90, " 90 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

}  // namespace
}  // namespace veldan::testing
