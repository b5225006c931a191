#include "protocol/Format.h"

#include <cstdio>

namespace zevir {

std::string ResolutionText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string Hex2(unsigned value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFFu);
    return buf;
}

}  // namespace zevir
