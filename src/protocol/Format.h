// Small text helpers shared by the core and the window.
#pragma once

#include <cstdint>
#include <string>

namespace zevir {

// "%dx%d", the way every resolution is shown.
std::string ResolutionText(int width, int height);
// Two upper-case hexadecimal digits.
std::string Hex2(unsigned value);

}  // namespace zevir
