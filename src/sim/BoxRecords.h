// Plain records of what the simulated box keeps and what it was sent.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "model/ChannelState.h"
#include "protocol/MeshTable.h"
#include "protocol/Protocol.h"
#include "protocol/Report.h"
#include "sim/TextLine.h"

namespace zevir {

struct UniformityTables {
    std::array<std::int32_t, UniEntries> gain{};
    std::array<std::int32_t, UniEntries> offset{};
    std::uint8_t enable = 0;
    bool operator==(const UniformityTables&) const = default;

    static UniformityTables Neutral()
    {
        UniformityTables t;
        t.gain.fill(proto::UniGainUnity);
        return t;
    }
};

// The identity warp: every output pixel shows the input pixel at the same place.
inline constexpr int IdentityMeshStep = MeshTable::PixelsPerPoint * MeshTable::SubPixels;

inline MeshTable IdentityMeshX()
{
    MeshTable t;
    for (int c = 0; c < MeshTable::Cols; ++c)
        for (int r = 0; r < MeshTable::Rows; ++r)
            t.at(c, r) = static_cast<std::uint16_t>(c * IdentityMeshStep);
    return t;
}

inline MeshTable IdentityMeshY()
{
    MeshTable t;
    for (int c = 0; c < MeshTable::Cols; ++c)
        for (int r = 0; r < MeshTable::Rows; ++r)
            t.at(c, r) = static_cast<std::uint16_t>(r * IdentityMeshStep);
    return t;
}

// What a warp slot of the box holds after a save.
struct WarpSlot {
    std::uint8_t channel = 0;
    MeshTable meshX;
    MeshTable meshY;
    UniformityTables uniformity;
};

// One of the five profiles a channel keeps.
struct BoxProfile {
    MeshTable meshX;
    MeshTable meshY;
    UniformityTables uniformity;
    std::map<std::string, TextLine> text; // last line per mnemonic
};

// A report as it was written to the box: the bytes (zero past `length`),
// the length the writer passed and when it arrived.
struct ReceivedReport {
    Report::Bytes bytes{};
    std::size_t length = 0;
    std::chrono::steady_clock::time_point time;

    std::uint32_t code() const
    {
        return static_cast<std::uint32_t>(bytes[proto::CodeOffset]) |
               static_cast<std::uint32_t>(bytes[proto::CodeOffset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[proto::CodeOffset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[proto::CodeOffset + 3]) << 24;
    }
};

} // namespace zevir
