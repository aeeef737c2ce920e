// Readable names for the cases of value-parameterised tests: ctest lists each case as
// Suite/Test/Name, so a case's own words give the name ("a label without its colon"
// gives ALabelWithoutItsColon).
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace veldan::testing {

// `words` as one identifier: each run of letters and digits, its first letter in capitals.
inline std::string TestName(std::string_view words) {
  std::string name;
  bool word_start = true;
  for (char c : words) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalnum(byte)) {
      name += word_start ? static_cast<char>(std::toupper(byte)) : c;
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace veldan::testing
