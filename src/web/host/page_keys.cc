#include "web/host/page_keys.h"

namespace veldan {

namespace {

struct NamedKey {
  std::string_view name;
  int code;  // a character code, or with `extended` a scan code
  bool extended;
};

// Key values as browsers report them, the older names of some beside the current ones.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", kEnterCode, false},
    {"Backspace", kBackspaceCode, false},
    {"Escape", kEscCode, false},
    {"Esc", kEscCode, false},
    {"Home", kScanHome, true},
    {"End", kScanEnd, true},
    {"ArrowUp", kScanUp, true},
    {"Up", kScanUp, true},
    {"ArrowDown", kScanDown, true},
    {"Down", kScanDown, true},
    {"ArrowLeft", kScanLeft, true},
    {"Left", kScanLeft, true},
    {"ArrowRight", kScanRight, true},
    {"Right", kScanRight, true},
    {"PageUp", kScanPageUp, true},
    {"PageDown", kScanPageDown, true},
    {"Insert", kScanInsert, true},
    {"Delete", kScanDelete, true},
    {"Del", kScanDelete, true},
    {"Clear", kScanKeypadCentre, true},
};

// Whether `text` is exactly one character in UTF-8.
bool IsOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return text.size() == length;
}

}  // namespace

PageKey KeyFromPage(std::string_view name, bool ctrl, bool alt, bool meta) {
  if (ctrl && !alt && !meta && (name == "c" || name == "C")) return {PageKey::Kind::kBreak, ""};
  if (ctrl || alt || meta) return {};
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != name) continue;
    Key key = named.extended ? ExtendedKey(named.code) : CharKey(static_cast<char>(named.code));
    return {PageKey::Kind::kKey, key};
  }
  if (!IsOneCharacter(name)) return {};
  const auto c = static_cast<unsigned char>(name[0]);
  if (c >= 32 && c < 127) return {PageKey::Kind::kKey, CharKey(static_cast<char>(c))};
  if (c >= 0x80) return {PageKey::Kind::kKey, ExtendedKey(kOtherScan)};
  return {};
}

}  // namespace veldan
