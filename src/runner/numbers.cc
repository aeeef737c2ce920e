#include "runner/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "machine/machine.h"

namespace veldan {

bool ParseWholeNumber(std::string_view text, int least, int greatest, int& value) {
  // from_chars takes an optional "-" and digits, leading zeros included, and nothing else.
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, v);
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    return false;
  }
  // Past seven digits a number is out of every range here; held there, it stays a
  // number that is merely out of range, however long it is.
  constexpr std::int64_t kBeyond = 10'000'000;
  if (error == std::errc::result_out_of_range) v = text.front() == '-' ? -kBeyond : kBeyond;
  v = std::clamp(v, -kBeyond, kBeyond);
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

bool ParseStepLimit(std::string_view text, std::uint64_t& limit) {
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1) return false;
  limit = static_cast<std::uint64_t>(n);
  return true;
}

int InputNumbers::Get() {
  if (bytes_ != nullptr) return bytes_->Get();
  if (position_ == text_.size()) return -1;
  return static_cast<unsigned char>(text_[position_++]);
}

InputAnswer InputNumbers::Next(Word& value, std::string& text) {
  constexpr int kNoByte = -1;
  int c;
  do {
    c = Get();
  } while (c != kNoByte && IsInputSeparator(static_cast<char>(c)));
  if (c == kNoByte) return InputAnswer::kEnd;
  // Far longer than any number; what goes beyond is read but not kept.
  constexpr std::size_t kKept = 40;
  std::string token;
  bool cut = false;
  for (; c != kNoByte && !IsInputSeparator(static_cast<char>(c)); c = Get()) {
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
