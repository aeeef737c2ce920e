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
      {"\xC2\xAD", "\xC2\xAD"},    // U+00AD, the soft hyphen, stays
      // What some readers take for a line end, or what reorders the text around it.
      {"\xE2\x80\xA7", "\xE2\x80\xA7"},     // U+2027 stays
      {"\xE2\x80\xA8", "\\xE2\\x80\\xA8"},  // U+2028, the line separator
      {"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},  // U+202E, the last of the embeddings
      {"\xE2\x80\xAF", "\xE2\x80\xAF"},     // U+202F stays
      {"\xE2\x80\x8D", "\xE2\x80\x8D"},     // U+200D, the zero-width joiner, stays
      {"\xE2\x80\x8E", "\\xE2\\x80\\x8E"},  // U+200E, the left-to-right mark
      {"\xE2\x81\xA5", "\xE2\x81\xA5"},     // U+2065 stays
      {"\xE2\x81\xA6", "\\xE2\\x81\\xA6"},  // U+2066, the first isolate
      {"\xE2\x81\xA9", "\\xE2\\x81\\xA9"},  // U+2069, the last
      {"\xE2\x81\xAA", "\xE2\x81\xAA"},     // U+206A stays
      {"\xD8\x9B", "\xD8\x9B"},             // U+061B stays
      {"\xD8\x9C", "\\xD8\\x9C"},           // U+061C, the Arabic letter mark
      // Characters XML 1.0 cannot carry.
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},     // U+FFFD stays
      {"\xEF\xBF\xBE", "\\xEF\\xBF\\xBE"},  // U+FFFE
      {"\xEF\xBF\xBF", "\\xEF\\xBF\\xBF"},  // U+FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace veldan::testing
