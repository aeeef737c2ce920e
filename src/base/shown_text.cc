#include "base/shown_text.h"

namespace veldan {

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return 1;
  const std::size_t length = first >= 0xf5   ? 0
                             : first >= 0xf0 ? 4
                             : first >= 0xe0 ? 3
                             : first >= 0xc2 ? 2
                                             : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xc0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  if (length == 3 && ((first == 0xe0 && second < 0xa0) || (first == 0xed && second >= 0xa0))) {
    return 0;  // overlong, or a surrogate
  }
  if (length == 4 && ((first == 0xf0 && second < 0x90) || (first == 0xf4 && second >= 0x90))) {
    return 0;  // overlong, or past U+10FFFF
  }
  return length;
}

bool IsEscapedCharacter(std::string_view c) {
  const std::size_t length = c.size();
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(c[k]); };
  if (length == 2) {
    return (byte(0) == 0xc2 && byte(1) < 0xa0) ||  // U+0080..U+009F, NEL among them
           (byte(0) == 0xd8 && byte(1) == 0x9c);   // U+061C, the Arabic letter mark
  }
  if (length != 3) return false;
  const unsigned code = (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
  return code == 0x200e || code == 0x200f ||    // the left-to-right and right-to-left marks
         (code >= 0x2028 && code <= 0x202e) ||  // line and paragraph separators, embeddings
         (code >= 0x2066 && code <= 0x2069) ||  // isolates
         code == 0xfffe || code == 0xffff;      // not characters: XML 1.0 forbids them
}

namespace {

std::string Shown(std::string_view text, std::size_t limit, bool distinct) {
  std::string shown;
  shown.reserve(text.size() < limit ? text.size() : limit);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = Utf8SequenceLength(text.substr(i));
    const bool escaped =
        length == 0 || c < 0x20 || c == 0x7f || IsEscapedCharacter(text.substr(i, length));
    if (escaped) length = 1;
    if (i + length > limit) break;
    if (distinct && c == '\\') {
      shown += "\\\\";
    } else if (escaped) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xf];
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  if (i < text.size()) shown += "...";
  return shown;
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t limit) {
  return Shown(text, limit, false);
}

std::string DistinctShownText(std::string_view text) {
  return Shown(text, std::string_view::npos, true);
}

bool LooksLikeUtf16(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  return text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0');
}

}  // namespace veldan
