#include "persistence/SettingLoad.h"

#include "persistence/SettingFile.h"
#include "warp/GridModes.h"
#include "warp/WarpModel.h"

namespace zevir {

void ApplyReportedChannelRecord(ToolState& state, std::span<const std::uint8_t> file)
{
    const int index = state.CurrentChannel & (ChannelCount - 1);
    ChannelState& ch = state.current();

    ChannelRecord record = RecordFromChannel(ch);
    ReadChannelRecord(file, index, record);
    ch.OutputWidth = record.OutputWidth;
    ch.OutputHeight = record.OutputHeight;
    ch.GridMode = record.GridMode;
    SetGridMode(state, GridModeFrom(record.GridMode));
    SetOutputResolution(state, record.OutputWidth, record.OutputHeight);

    // The offsets are read over the values the reset just left (all zero).
    record = RecordFromChannel(ch);
    ReadChannelRecord(file, index, record);
    ch.GridOffset = record.GridOffset;
    ch.CornerOffset = record.CornerOffset;
    RenewGrid(state);
}

void ApplyUnreportedChannelRecord(ToolState& state, std::span<const std::uint8_t> file, int ch)
{
    if (ch < 0 || ch >= ChannelCount)
        return;
    ChannelState& channel = state.channels[static_cast<std::size_t>(ch)];
    ChannelRecord record = RecordFromChannel(channel);
    ReadChannelRecord(file, ch, record);
    StoreRecordInChannel(record, channel);
}

} // namespace zevir
