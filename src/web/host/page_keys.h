// Every key of the page, mapped in one place: what a key event of the browser means to
// the program. The page passes on the event's `key` value (the KeyboardEvent property:
// "a", "Enter", "ArrowUp", ...) and its modifiers.
//
//   Ctrl+C                                   the break key
//   "0".."9", "-", letters, other ASCII      that character
//   Enter, Backspace, Escape                 codes 13, 8, 27
//   arrows, Home, End, PageUp, PageDown,     extended keys with the PC scan codes
//   Insert, Delete, Clear
//   any other single character (é, €)        an extended key the program ignores
//   Tab, function keys, modifiers alone,     not the program's: the browser keeps them
//   anything with Ctrl, Alt or Meta
#pragma once

#include <string_view>

#include "base/keys.h"

namespace veldan {

struct PageKey {
  enum class Kind {
    kNone,   // not the program's: the browser acts on it as usual
    kKey,    // the key text `key`
    kBreak,  // the break key
  };
  Kind kind = Kind::kNone;
  Key key;
  bool operator==(const PageKey&) const = default;
};

// `name` is the event's key value as UTF-8.
PageKey KeyFromPage(std::string_view name, bool ctrl, bool alt, bool meta);

}  // namespace veldan
