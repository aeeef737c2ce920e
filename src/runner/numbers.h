// Whole numbers as the runner reads them: the numbers that INP takes, and the numbers of
// a case file. Strict: an optional "-" and decimal digits, nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/types.h"

namespace veldan {

// Reads `text` as an optional "-" followed by one or more decimal digits, and nothing
// else. True with `value` set when that number lies in least..greatest; false otherwise,
// `value` untouched.
bool ParseWholeNumber(std::string_view text, int least, int greatest, int& value);

// A number that INP may take: one the number entry field could give, in -999..9999.
bool ParseInputNumber(std::string_view text, Word& value);

// Reads a step limit: decimal digits only, a whole number from 1 that fits in 63 bits.
// True with `limit` set, or false with `limit` untouched.
bool ParseStepLimit(std::string_view text, std::uint64_t& limit);

// Whether `c` separates two numbers of the input: a blank, a tab, a comma or a line end.
constexpr bool IsInputSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r';
}

// What the next INP is given.
enum class InputAnswer {
  kNumber,      // a number in -999..9999
  kEnd,         // there are no more
  kNotANumber,  // something that is not such a number
};

// Where INP takes its numbers from, one after another.
class NumberSource {
 public:
  virtual ~NumberSource() = default;
  // kNumber with `value` set; kEnd; or kNotANumber with `text` set to what stood there.
  virtual InputAnswer Next(Word& value, std::string& text) = 0;
};

// Bytes that the numbers of INP are read from, one at a time.
class InputBytes {
 public:
  virtual ~InputBytes() = default;
  // The next byte (0..255), or -1 when there are no more.
  virtual int Get() = 0;
};

// The numbers of a text or of a stream of bytes, apart by separators (IsInputSeparator);
// a run of separators is one separator. The bytes are read only as far as each number
// needs: up to the separator that ends it, that one included.
class InputNumbers final : public NumberSource {
 public:
  explicit InputNumbers(std::string text) : text_(std::move(text)) {}
  explicit InputNumbers(InputBytes& bytes) : bytes_(&bytes) {}

  InputAnswer Next(Word& value, std::string& text) override;

 private:
  // The next byte of the text or the stream, or -1.
  int Get();

  std::string text_;
  std::size_t position_ = 0;
  InputBytes* bytes_ = nullptr;
};

// Numbers given in advance, each a number INP may take.
class NumberList final : public NumberSource {
 public:
  explicit NumberList(const std::vector<Word>& numbers) : numbers_(numbers) {}

  InputAnswer Next(Word& value, std::string&) override {
    if (next_ == numbers_.size()) return InputAnswer::kEnd;
    value = numbers_[next_++];
    return InputAnswer::kNumber;
  }
  // The numbers given so far.
  std::size_t taken() const { return next_; }

 private:
  const std::vector<Word>& numbers_;
  std::size_t next_ = 0;
};

}  // namespace veldan
