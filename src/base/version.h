// The version of VELDAN's programs, as --version prints it; set by the build.
#pragma once

#include <string_view>

namespace veldan {

inline constexpr std::string_view kVersion = VELDAN_VERSION;

}  // namespace veldan
