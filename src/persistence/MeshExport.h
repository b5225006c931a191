// The mesh tables of one channel of a setting file, computed the way Load
// Setting computes them for a reported channel. Used by zevir2-cli.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/ToolState.h"
#include "protocol/MeshTable.h"

namespace zevir {

// MeshX then MeshY, 9750 little-endian words each, column-major: 39000 bytes.
inline constexpr std::size_t MeshExportSize = 2 * MeshTable::Words * 2;

struct MeshExportResult {
    std::vector<std::uint8_t> bytes; // empty on error
    std::string error;               // the cause, empty on success
    std::size_t recordBytes = 0;     // bytes of the record the file held (2356 when whole)
    // The tables and the part of them that covers the output.
    MeshTable meshX{};
    MeshTable meshY{};
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    int lastCol = 0;
    int lastRow = 0;
    bool ok() const { return error.empty(); }
    static MeshExportResult Failure(std::string cause)
    {
        MeshExportResult r;
        r.error = std::move(cause);
        return r;
    }
};

// One channel of a setting file as Load Setting leaves it, in a state of its
// own with that channel current and its tables computed.
struct ChannelLoadResult {
    std::unique_ptr<ToolState> state; // null on error
    std::string error;                // the cause, empty on success
    std::size_t recordBytes = 0;      // bytes of the record the file held (2356 when whole)
    bool ok() const { return error.empty(); }
};

// Reads channel ch (0..3) of the file image into a fresh state (a short file
// as far as it goes, the rest of the record zero), refuses a record whose
// warp cannot be computed (grid mode outside 0..6, width or height not
// positive or beyond what a box reports), and computes the tables; an output
// larger than the tables cover is sampled as far as they go. An arithmetic fault of the
// computation is returned as the error.
ChannelLoadResult LoadChannelFromFile(std::span<const std::uint8_t> file, int ch);

std::vector<std::uint8_t> MeshTablesToBytes(const MeshTable& meshX, const MeshTable& meshY);

// The tables of LoadChannelFromFile as bytes.
MeshExportResult ComputeMeshForChannel(std::span<const std::uint8_t> file, int ch);

} // namespace zevir
