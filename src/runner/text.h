// Messages built from pieces: Join("box ", 5, ", step ", 12, ": ", what). Each piece is
// appended in turn (g++ 12 warns falsely, at -O2 and above, of a literal put in front of a
// string with +).
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace veldan {

inline void AppendPiece(std::string& text, std::string_view piece) { text.append(piece); }
inline void AppendPiece(std::string& text, char piece) { text.push_back(piece); }
template <std::integral Number>
  requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
void AppendPiece(std::string& text, Number piece) {
  text.append(std::to_string(piece));
}

template <class... Pieces>
std::string Join(const Pieces&... pieces) {
  std::string text;
  (AppendPiece(text, pieces), ...);
  return text;
}

}  // namespace veldan
