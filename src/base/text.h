// Small rules of text that every part shares: blanks, the letter case of commands and
// mnemonics, the UTF-8 byte order mark and lines ended by CR alone (in files that other
// editors wrote), text from outside quoted in a message, and messages built from pieces.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace veldan {

// A blank of a line of text: a space or a tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at its ends.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// `c` with the letters a to z made capitals; any other byte as it is.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `a` and `b` are the same once the letters a to z are made capitals in both.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The UTF-8 byte order mark, which some editors put at the start of a text file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the first line of `text` ends in a CR alone, as in a file whose lines all end so:
// the place of that CR, or npos when the first line ends in LF or CR LF, or the text ends
// first (a CR that ends the text included).
constexpr std::size_t LoneCrLineEnd(std::string_view text) {
  const std::size_t cr = text.find('\r');
  const bool lone = cr != std::string_view::npos && cr + 1 < text.size() && text[cr + 1] != '\n' &&
                    cr < text.find('\n');
  return lone ? cr : std::string_view::npos;
}

// `text` between single quotes as a message shows text from outside (ShownText): at most
// the first `limit` bytes of it, "..." after a cut. Quoted("a\x1b") == "'a\x1B'".
std::string Quoted(std::string_view text, std::size_t limit = std::string_view::npos);

// Messages built from pieces of text, characters and whole numbers, each appended in
// turn: Join("box ", 5, ", step ", 12, ": ", what).
inline void AppendPiece(std::string& text, std::string_view piece) { text.append(piece); }
inline void AppendPiece(std::string& text, char piece) { text.push_back(piece); }
template <std::integral Number>
requires(!std::same_as<Number, char> &&
         !std::same_as<Number, bool>) void AppendPiece(std::string& text, Number piece) {
  text.append(std::to_string(piece));
}

template <class... Pieces>
std::string Join(const Pieces&... pieces) {
  std::string text;
  (AppendPiece(text, pieces), ...);
  return text;
}

// A count and what it counts: Counted(1, "error", "errors") is "1 error", and
// Counted(3, "error", "errors") "3 errors".
inline std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return Join(n, ' ', n == 1 ? one : many);
}

}  // namespace veldan
