#include "runner/numbers.h"

#include "machine/machine.h"

namespace veldan {

bool ParseWholeNumber(std::string_view text, int least, int greatest, int& value) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  // Leading zeros are allowed; past six digits the number is out of every range here.
  long magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (magnitude < 1'000'000) magnitude = magnitude * 10 + (c - '0');
  }
  const long v = negative ? -magnitude : magnitude;
  if (v < least || v > greatest) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseInputNumber(std::string_view text, Word& value) {
  int v = 0;
  if (!ParseWholeNumber(text, kLeastWord, kGreatestWord, v)) return false;
  value = static_cast<Word>(v);
  return true;
}

int InputNumbers::Get() {
  if (stream_ != nullptr) return std::getc(stream_);
  if (position_ == text_.size()) return EOF;
  return static_cast<unsigned char>(text_[position_++]);
}

InputAnswer InputNumbers::Next(Word& value, std::string& text) {
  if (stream_ != nullptr && flush_first_) std::fflush(nullptr);
  int c;
  do {
    c = Get();
  } while (c != EOF && IsInputSeparator(static_cast<char>(c)));
  if (c == EOF) return InputAnswer::kEnd;
  // Far longer than any number; what goes beyond is read but not kept.
  constexpr std::size_t kKept = 40;
  std::string token;
  bool cut = false;
  for (; c != EOF && !IsInputSeparator(static_cast<char>(c)); c = Get()) {
    if (token.size() < kKept) {
      token.push_back(static_cast<char>(c));
    } else {
      cut = true;
    }
  }
  if (!cut && ParseInputNumber(token, value)) return InputAnswer::kNumber;
  text = std::move(token);
  if (cut) text += "...";
  return InputAnswer::kNotANumber;
}

}  // namespace veldan
