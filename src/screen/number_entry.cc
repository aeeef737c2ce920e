#include "screen/number_entry.h"

#include <charconv>
#include <string>

#include "screen/layout.h"

namespace veldan {

namespace {

constexpr std::size_t kMaxChars = 4;

void BlankField(Console& console, int n) {
  LocateNumber(console, n);
  console.PrintBlanks(4);
  LocateNumber(console, n);
}

bool IsDigit(const Key& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

// The typed characters: an optional "-" and digits, at most four in all.
struct Buffer {
  char chars[kMaxChars];
  std::size_t count = 0;

  std::string_view text() const { return {chars, count}; }
  // The buffer read as a decimal integer; 0 for nothing or "-" alone.
  Word Value() const {
    std::string_view digits = text();
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return static_cast<Word>(negative ? -value : value);
  }
};

}  // namespace

Word ReadNumber(Console& console, Key& key, int n, const TypedText& typed) {
  BlankField(console, n);
  Buffer buffer;
  const auto tell = [&] {
    if (typed) typed(buffer.text());
  };

  for (;;) {
    if (key.empty()) {
      key = console.WaitKey();
    } else if (IsDigit(key)) {
      if (buffer.count < kMaxChars) {
        console.PrintText(key);
        buffer.chars[buffer.count++] = key[0];
        tell();
      } else {
        console.Beep();
      }
      key = console.WaitKey();
    } else if (key.size() == 1 && key[0] == kBackspaceCode) {
      if (buffer.count > 0) {
        --buffer.count;
        BlankField(console, n);
        console.PrintText(buffer.text());
        tell();
      }
      key.clear();
    } else if (key == "-") {
      if (buffer.count > 0) BlankField(console, n);
      buffer.chars[0] = '-';
      buffer.count = 1;
      console.PrintText("-");
      tell();
      key = console.WaitKey();
    } else {
      break;
    }
  }

  Word value = buffer.Value();
  ShowNumber(console, n, value);
  return value;
}

}  // namespace veldan
