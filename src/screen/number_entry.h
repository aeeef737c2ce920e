// The number entry field: where the user types a number into a box or a field.
#pragma once

#include <functional>
#include <string_view>

#include "base/keys.h"
#include "base/types.h"
#include "screen/console.h"

namespace veldan {

// Edits the four number positions of box or field n. The first key is the one in
// `pending` (the key waiting to be dispatched), or the next key typed when it is empty.
// Digits go in left-aligned (a fifth character beeps), "-" starts a negative number
// afresh, Backspace takes one back. Any other key ends the entry and stays in `pending` (never empty afterwards).
// The value, -999..9999 (0 for nothing typed), is then shown right-aligned and returned.
// `typed`, when given, is told the characters typed so far after each key that changed
// them.
using TypedText = std::function<void(std::string_view typed)>;
Word ReadNumber(Console& console, Key& pending, int n, const TypedText& typed = {});

}  // namespace veldan
