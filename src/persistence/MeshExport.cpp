#include "persistence/MeshExport.h"

#include <algorithm>
#include <memory>

#include "protocol/Format.h"
#include "model/ToolState.h"
#include "persistence/SettingFile.h"
#include "persistence/SettingLoad.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"

namespace zevir {

std::vector<std::uint8_t> MeshTablesToBytes(const MeshTable& meshX, const MeshTable& meshY)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(MeshExportSize);
    for (const MeshTable* table : {&meshX, &meshY}) {
        for (std::uint16_t word : table->words) {
            bytes.push_back(static_cast<std::uint8_t>(word));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    }
    return bytes;
}

ChannelLoadResult LoadChannelFromFile(std::span<const std::uint8_t> file, int ch)
{
    ChannelLoadResult result;
    if (ch < 0 || ch >= ChannelCount) {
        result.error = "channel " + std::to_string(ch) + " is outside 0..3";
        return result;
    }

    // A short file is read as far as it goes, over a fresh (all-zero) channel.
    ChannelRecord record;
    const std::size_t present = ReadChannelRecord(file, ch, record);
    if (auto reason = ValidateChannelRecord(record)) {
        result.error = *reason;
        return result;
    }
    if (record.OutputWidth <= 0 || record.OutputHeight <= 0) {
        result.error = "no output resolution (" +
                       ResolutionText(record.OutputWidth, record.OutputHeight) + ")";
        return result;
    }

    // ToolState holds all four channels and the tables: keep it off the stack.
    auto state = std::make_unique<ToolState>();
    state->CurrentChannel = ch;
    ApplyReportedChannelRecord(*state, file);
    try {
        CalcWarpTable(*state);
    } catch (const WarpMathError& e) {
        result.error = std::string("arithmetic fault: ") + e.what();
        return result;
    }
    result.state = std::move(state);
    result.recordBytes = present;
    return result;
}

MeshExportResult ComputeMeshForChannel(std::span<const std::uint8_t> file, int ch)
{
    const ChannelLoadResult loaded = LoadChannelFromFile(file, ch);
    if (!loaded.ok())
        return MeshExportResult::Failure(loaded.error);
    MeshExportResult result;
    const ToolState& state = *loaded.state;
    const ChannelState& c = state.current();
    result.bytes = MeshTablesToBytes(state.MeshX, state.MeshY);
    result.recordBytes = loaded.recordBytes;
    result.meshX = state.MeshX;
    result.meshY = state.MeshY;
    result.outputWidth = c.OutputWidth;
    result.outputHeight = c.OutputHeight;
    result.lastCol = std::min<int>(c.LastMeshCol, MeshTable::Cols - 1);
    result.lastRow = std::min<int>(c.LastMeshRow, MeshTable::Rows - 1);
    return result;
}

} // namespace zevir
