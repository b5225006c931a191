// The setting-file reader and loader on arbitrary bytes: a file of any length
// and content is read record by record, checked, applied to the channels and
// turned into mesh tables without reading or writing out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/ChannelDefaults.h"
#include "core/ToolState.h"
#include "persistence/MeshExport.h"
#include "persistence/SettingFile.h"
#include "persistence/SettingLoad.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"

using namespace zevir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    auto state = std::make_unique<ToolState>();
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(*state, ch);
    // The first byte picks which channels the box has reported.
    state->ActiveChannelMask = size > 0 ? data[0] & 0x0F : 0x0F;

    for (int ch = 0; ch < ChannelCount; ++ch) {
        ChannelRecord record = RecordFromChannel(state->channels[static_cast<std::size_t>(ch)]);
        const std::size_t present = ReadChannelRecord(file, ch, record);
        if (present > SettingRecordSize)
            std::abort();
        const bool usable = !ValidateChannelRecord(record).has_value();

        state->CurrentChannel = ch;
        if ((state->ActiveChannelMask & (1u << ch)) == 0) {
            ApplyUnreportedChannelRecord(*state, file, ch);
            continue;
        }
        ApplyReportedChannelRecord(*state, file);
        if (usable) {
            const MeshExportResult mesh = ComputeMeshForChannel(file, ch);
            if (mesh.ok() && mesh.bytes.size() != MeshExportSize)
                std::abort();
            continue;
        }
        // The loader refuses such a record; the model operations must still
        // stay inside their tables when handed one.
        try {
            CalcWarpTable(*state);
        } catch (const WarpMathError&) {
        }
    }
    // Writing back what was read gives a whole file again.
    if (SerializeSettingFile(*state).size() != SettingFileSize)
        std::abort();
    return 0;
}
