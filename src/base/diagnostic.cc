#include "base/diagnostic.h"

#include "base/text.h"

namespace veldan {

std::string DiagnosticText(std::string_view file, std::string_view kind,
                           const Diagnostic& diagnostic) {
  std::string text(file);
  if (diagnostic.line > 0) {
    text += Join(':', diagnostic.line);
    if (diagnostic.column > 0) text += Join(':', diagnostic.column);
  }
  text += ": ";
  if (!kind.empty()) text += Join(kind, ": ");
  text += diagnostic.message;
  return text;
}

}  // namespace veldan
