// Box configurations the tests share.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sim/BoxConfig.h"

namespace zevir::test {

// A box with 1920 x 1080 outputs on the given channels only.
inline BoxConfig ChannelsAt(std::initializer_list<int> present, std::uint16_t model = 0,
                            bool blend = true)
{
    BoxConfig c;
    for (auto& r : c.output)
        r = {0, 0};
    for (int ch : present)
        c.output[static_cast<std::size_t>(ch)] = {1920, 1080};
    c.modelCode = model;
    c.edgeBlend = blend;
    return c;
}

} // namespace zevir::test
