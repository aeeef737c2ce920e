// Text from outside as a message shows it: where the escaped ranges begin and end.
#include "base/shown_text.h"

#include <gtest/gtest.h>

namespace veldan::testing {
namespace {

TEST(ShownText, EscapesEachControlRangeToItsEdgesAndNoFurther) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"\x1F \x7F~", "\\x1F \\x7F~"},
      {"\xC2\x80", "\\xC2\\x80"},  // U+0080, the first C1 control
      {"\xC2\x9F", "\\xC2\\x9F"},  // U+009F, the last
      {"\xC2\xA0", "\xC2\xA0"},    // U+00A0, a no-break space
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace veldan::testing
