// A small JSON reader for tests that read back what a program wrote: objects, arrays,
// strings (with \u escapes, surrogate pairs included), numbers, true, false and null.
// Strict: anything else, or anything after the value, is a parse failure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldan::testing {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  bool is_null() const { return kind == Kind::kNull; }
  // The member `key` of an object; a null value when there is none.
  const Json& operator[](const std::string& key) const {
    static const Json kNone;
    auto found = object.find(key);
    return found == object.end() ? kNone : found->second;
  }
  const Json& operator[](std::size_t i) const { return array.at(i); }
};

class JsonReader {
 public:
  // The value of the whole text, or nullopt when it is not one JSON value.
  static std::optional<Json> Parse(std::string_view text) {
    JsonReader reader(text);
    Json value;
    if (!reader.Value(value)) return std::nullopt;
    reader.Blanks();
    if (reader.i_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : s_(text) {}

  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' ||
                              s_[i_] == '\t')) {
      ++i_;
    }
  }
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  bool Value(Json& v) {
    Blanks();
    if (i_ == s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') return Object(v);
    if (c == '[') return Array(v);
    if (c == '"') {
      v.kind = Json::Kind::kString;
      return String(v.string);
    }
    if (Word("true")) {
      v.kind = Json::Kind::kBool;
      v.boolean = true;
      return true;
    }
    if (Word("false")) {
      v.kind = Json::Kind::kBool;
      return true;
    }
    if (Word("null")) return true;
    return Number(v);
  }

  bool Object(Json& v) {
    v.kind = Json::Kind::kObject;
    ++i_;
    if (Take('}')) return true;
    do {
      std::string key;
      Blanks();
      if (i_ == s_.size() || s_[i_] != '"' || !String(key) || !Take(':')) return false;
      if (v.object.count(key) != 0) return false;  // a key twice is a fault here
      if (!Value(v.object[key])) return false;
    } while (Take(','));
    return Take('}');
  }

  bool Array(Json& v) {
    v.kind = Json::Kind::kArray;
    ++i_;
    if (Take(']')) return true;
    do {
      v.array.emplace_back();
      if (!Value(v.array.back())) return false;
    } while (Take(','));
    return Take(']');
  }

  bool Hex4(std::uint32_t& u) {
    if (i_ + 4 > s_.size()) return false;
    u = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      u <<= 4;
      if (h >= '0' && h <= '9') u |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') u |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') u |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  static void Utf8(std::uint32_t u, std::string& out) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xc0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3f));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xe0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (u & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (u & 0x3f));
    }
  }

  bool String(std::string& out) {
    ++i_;  // the opening quote
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;  // control characters must be escaped
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (i_ == s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t u = 0;
          if (!Hex4(u)) return false;
          if (u >= 0xd800 && u < 0xdc00) {
            std::uint32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xdc00 || low >= 0xe000) return false;
            u = 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00);
          } else if (u >= 0xdc00 && u < 0xe000) {
            return false;
          }
          Utf8(u, out);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool Number(Json& v) {
    const std::size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    const std::size_t digits = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == digits || (s_[digits] == '0' && i_ - digits > 1)) return false;
    if (i_ < s_.size() && s_[i_] == '.') {
      const std::size_t fraction = ++i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == fraction) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      const std::size_t exponent = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == exponent) return false;
    }
    v.kind = Json::Kind::kNumber;
    v.number = std::stod(std::string(s_.substr(start, i_ - start)));
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace veldan::testing
