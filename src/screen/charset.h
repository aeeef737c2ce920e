// The code page 437 box-drawing characters of the frame, and how each one is shown:
// as UTF-8 text when the cell model is read back, and as the terminfo line-drawing
// letter (the acsc letter behind ncurses' ACS_* symbols) on a real terminal.
#pragma once

#include <array>
#include <cstdint>

namespace veldan {

inline constexpr std::uint8_t kBoxVertical = 179;     // │
inline constexpr std::uint8_t kBoxRightTee = 180;     // ┤
inline constexpr std::uint8_t kBoxTopRight = 191;     // ┐
inline constexpr std::uint8_t kBoxBottomLeft = 192;   // └
inline constexpr std::uint8_t kBoxBottomTee = 193;    // ┴
inline constexpr std::uint8_t kBoxTopTee = 194;       // ┬
inline constexpr std::uint8_t kBoxLeftTee = 195;      // ├
inline constexpr std::uint8_t kBoxHorizontal = 196;   // ─
inline constexpr std::uint8_t kBoxCross = 197;        // ┼
inline constexpr std::uint8_t kBoxBottomRight = 217;  // ┘
inline constexpr std::uint8_t kBoxTopLeft = 218;      // ┌

struct BoxGlyph {
  std::uint8_t cp437;
  const char* utf8;
  char acs;  // ACS_VLINE is NCURSES_ACS('x'), and so on
};

inline constexpr std::array<BoxGlyph, 11> kBoxGlyphs{{
    {kBoxVertical, "│", 'x'},
    {kBoxRightTee, "┤", 'u'},
    {kBoxTopRight, "┐", 'k'},
    {kBoxBottomLeft, "└", 'm'},
    {kBoxBottomTee, "┴", 'v'},
    {kBoxTopTee, "┬", 'w'},
    {kBoxLeftTee, "├", 't'},
    {kBoxHorizontal, "─", 'q'},
    {kBoxCross, "┼", 'n'},
    {kBoxBottomRight, "┘", 'j'},
    {kBoxTopLeft, "┌", 'l'},
}};

// The glyph of a box-drawing byte, or nullptr for any other byte.
constexpr const BoxGlyph* FindBoxGlyph(std::uint8_t cp437) {
  for (const BoxGlyph& glyph : kBoxGlyphs) {
    if (glyph.cp437 == cp437) return &glyph;
  }
  return nullptr;
}

}  // namespace veldan
