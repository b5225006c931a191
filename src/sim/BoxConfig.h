// What a simulated box reports about itself. The defaults are the box that
// `zevir2 --simulate` shows: four 1920x1080 channels, edge blending, version 1.2.3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/ToolState.h"
#include "protocol/Protocol.h"

namespace zevir {

struct Resolution {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool operator==(const Resolution&) const = default;
};

struct BoxConfig {
    std::array<std::uint8_t, 3> version{1, 2, 3};
    // A zero width or height marks a channel without output.
    std::array<Resolution, ChannelCount> output{
        {{1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}}};
    std::array<Resolution, ChannelCount> input{
        {{1920, 1080}, {1920, 1080}, {1920, 1080}, {1920, 1080}}};
    bool edgeBlend = true;
    std::uint16_t modelCode = 0;
    // Report lengths with the report ID byte; bounded to 1..513 when applied.
    std::size_t outputReportLength = proto::ReportSize;
    std::size_t inputReportLength = proto::ReportSize;
};

} // namespace zevir
