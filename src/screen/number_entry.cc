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

Word Value(const std::string& buffer) {
  int value = 0;
  std::string_view digits = buffer;
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.remove_prefix(1);
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return static_cast<Word>(negative ? -value : value);
}

}  // namespace

Word ReadNumber(Simulator& sim, int n) {
  Console& console = sim.console;
  Key& key = sim.PendingKey;
  BlankField(console, n);
  std::string buffer;

  for (;;) {
    if (key.empty()) {
      key = console.WaitKey();
    } else if (IsDigit(key)) {
      if (buffer.size() < kMaxChars) {
        console.PrintText(key);
        buffer += key;
      } else {
        console.Beep();
      }
      key = console.WaitKey();
    } else if (key.size() == 1 && key[0] == kBackspaceCode) {
      if (!buffer.empty()) {
        buffer.pop_back();
        BlankField(console, n);
        console.PrintText(buffer);
      }
      key.clear();
    } else if (key == "-") {
      if (!buffer.empty()) BlankField(console, n);
      buffer = "-";
      console.PrintText(buffer);
      key = console.WaitKey();
    } else {
      break;
    }
  }

  Word value = Value(buffer);
  ShowNumber(console, n, value);
  return value;
}

}  // namespace veldan
