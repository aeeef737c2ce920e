#include "base/text.h"

#include "base/shown_text.h"

namespace veldan {

std::string Quoted(std::string_view text, std::size_t limit) {
  return Join('\'', ShownText(text, limit), '\'');
}

}  // namespace veldan
