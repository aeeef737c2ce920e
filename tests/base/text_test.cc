// The small rules of text that every reader and message shares.
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/shown_text.h"

namespace veldan::testing {
namespace {

TEST(Text, BlanksAreSpacesAndTabsOnly) {
  EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  // A CR, a vertical tab and a form feed are no blanks: they stay for the reader to report.
  EXPECT_EQ(TrimBlanks("\ra\v\f"), "\ra\v\f");
}

TEST(Text, CaseIsComparedForTheLettersAToZAlone) {
  EXPECT_EQ(AsciiUpper('a'), 'A');
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiUpper('`'), '`');
  EXPECT_EQ(AsciiUpper('{'), '{');
  EXPECT_EQ(AsciiUpper('\xE9'), '\xE9');  // a byte of Latin-1 or UTF-8 stays as it is
  EXPECT_TRUE(SameIgnoringCase("12.obj", "12.OBJ"));
  EXPECT_TRUE(SameIgnoringCase("lda", "LDA"));
  EXPECT_FALSE(SameIgnoringCase("LDA", "LD"));
  EXPECT_FALSE(SameIgnoringCase("\xE9", "\xC9"));
  EXPECT_FALSE(SameIgnoringCase("@", "`"));
}

TEST(Text, ALoneCrIsFoundOnlyWhereItEndsTheFirstLine) {
  constexpr std::size_t kNone = std::string_view::npos;
  struct Case {
    std::string_view text;
    std::size_t end;
  };
  const Case cases[] = {
      {"LDA 5\rHLT\r", 5},  // lines that end in CR alone
      {"LDA 5\r\nHLT\r", kNone},
      {"LDA 5\nHLT\rX", kNone},  // the first line ends in LF: a later CR is the line's own
      {"LDA 5\r", kNone},        // a CR that ends the text ends no line before another
      {"LDA 5", kNone},
      {"", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(LoneCrLineEnd(c.text), c.end) << ShownText(c.text);
}

TEST(Text, QuotedTextShowsNoControlBytesAndIsCutAtItsLimit) {
  EXPECT_EQ(Quoted("name"), "'name'");
  EXPECT_EQ(Quoted("a\x1b[2J"), "'a\\x1B[2J'");
  EXPECT_EQ(Quoted("abcdef", 3), "'abc...'");
}

TEST(Text, MessagesAreJoinedFromTextCharactersAndNumbers) {
  EXPECT_EQ(Join("box ", 5, ", step ", 12L, ": ", std::string("overflow"), '.'),
            "box 5, step 12: overflow.");
  EXPECT_EQ(Join("at ", -3), "at -3");
  EXPECT_EQ(Counted(0, "error", "errors"), "0 errors");
  EXPECT_EQ(Counted(1, "error", "errors"), "1 error");
  EXPECT_EQ(Counted(2, "box", "boxes"), "2 boxes");
}

}  // namespace
}  // namespace veldan::testing
