// Text in the formats other programs read, where the exact text matters beyond what a
// lenient reader takes back.
#include "base/escaped_text.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(CsvField, IsQuotedWhenItHoldsAQuoteACommaOrALineEnd) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a,b", "\"a,b\""},
      {"a\nb", "\"a\nb\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace veldan::testing
