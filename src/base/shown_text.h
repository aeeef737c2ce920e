// Text that came from outside (a file's name, a case's name, a line of a source) as a
// message shows it: never a byte that a terminal would act on, and never cut by a NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veldan {

// The length of the well-formed UTF-8 sequence that `text` starts with: 1 for an ASCII
// byte, 2 to 4 for a longer sequence, 0 when its first bytes are no such sequence (a
// stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, or
// a sequence cut short by the end of `text`). REQUIRES: !text.empty().
std::size_t Utf8SequenceLength(std::string_view text);

// `text` with every control byte (0..31 and 127, NUL, CR, LF and ESC included), every
// UTF-8 control character (U+0080..U+009F, NEL among them), every byte that is not part of
// well-formed UTF-8, and each byte of the characters that some readers take for a line end
// or that reorder the text around them (U+2028, U+2029, U+200E, U+200F, U+061C,
// U+202A..U+202E, U+2066..U+2069) or that XML 1.0 cannot carry (U+FFFE, U+FFFF) written as
// \xNN, two hexadecimal digits in capitals ("\x00", "\x0A", "\xE2\x80\xA8"). Printable
// ASCII and other whole UTF-8 characters stand as they are, the zero-width joiner and
// non-joiner and the soft hyphen among them. At most the first `limit` bytes of `text` are
// shown, never part of a character, and "..." follows a cut.
std::string ShownText(std::string_view text, std::size_t limit = std::string_view::npos);

// Whether `character`, one whole UTF-8 character of two bytes or more, is one that
// ShownText writes byte by byte: a C1 control, a line or paragraph separator, a
// bidirectional control, U+FFFE or U+FFFF.
bool IsEscapedCharacter(std::string_view character);

// `text` as ShownText shows it, with each backslash written as "\\" too: two texts that
// differ give two shown texts, whatever bytes they hold ("a\xFF" the byte and "a\\xFF"
// the four characters). For names in reports that other programs read and compare.
std::string DistinctShownText(std::string_view text);

// Whether `text` starts as UTF-16 does: with its byte order mark, or with a character of
// ASCII, which is one NUL byte and one other.
bool LooksLikeUtf16(std::string_view text);

}  // namespace veldan
