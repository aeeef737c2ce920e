// Text written into the formats that other programs read: JSON strings, CSV fields, XML
// and TAP test names. Each takes text as it is and gives what the format needs so that
// the reader gets that text back, and nothing it would act on.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/shown_text.h"

namespace veldan {

// `text` as a JSON string, quotes included: quotes, backslashes and control bytes
// escaped, whole UTF-8 characters as they are but those that ShownText escapes (the line
// separators and bidirectional controls of IsEscapedCharacter) as \uXXXX, so that the
// JSON text reads line by line as its reader reads it; and each byte that is not UTF-8 as
// U+FFFD. A JSON reader gets `text` back, but for the bytes that are not UTF-8.
inline std::string JsonString(std::string_view text) {
  std::string json = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length > 0) {
      const std::string_view character = text.substr(i, length);
      if (length > 1 && IsEscapedCharacter(character)) {
        // Two or three bytes: a code point of the first plane.
        unsigned code = length == 2 ? c & 0x1fu : c & 0x0fu;
        for (std::size_t k = 1; k < length; ++k) {
          code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3fu);
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
        json += escaped;
      } else {
        json.append(character);
      }
      i += length;
    } else {
      json += "\\ufffd";
      ++i;
    }
  }
  json += '"';
  return json;
}

// Whether a spreadsheet would take a field that starts so for a formula: "=", "+", "-",
// "@", a tab or a CR first.
inline bool StartsLikeFormula(std::string_view field) {
  return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// `text` as a CSV field (RFC 4180): in quotes, its quotes doubled, when it holds a comma,
// a quote or a line end. A field that a spreadsheet would read as a formula
// (StartsLikeFormula) gets a "'" in front, as spreadsheets write such text themselves.
inline std::string CsvField(std::string_view text) {
  std::string field;
  if (StartsLikeFormula(text)) field += '\'';
  field.append(text);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// `text` for XML 1.0 character data or an attribute value in double quotes: "&", "<",
// ">", '"' and "'" as entities. REQUIRES: no control byte in `text` (XML 1.0 has no way
// to write most of them): give it text as ShownText shows it.
inline std::string XmlText(std::string_view text) {
  std::string xml;
  xml.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': xml += "&amp;"; break;
      case '<': xml += "&lt;"; break;
      case '>': xml += "&gt;"; break;
      case '"': xml += "&quot;"; break;
      case '\'': xml += "&apos;"; break;
      default: xml += c;
    }
  }
  return xml;
}

// `text` as the description of a TAP test line: "\" and "#" escaped with a backslash, so
// that no "#" in it starts a directive (a "# TODO" would turn a failure into a pass).
inline std::string TapText(std::string_view text) {
  std::string tap;
  tap.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '#') tap += '\\';
    tap += c;
  }
  return tap;
}

}  // namespace veldan
