#include "persistence/SettingFile.h"

#include <algorithm>
#include <cstring>

#include "protocol/Format.h"
#include "warp/GridModes.h"

namespace zevir {

namespace {

void PutI32(std::uint8_t* out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out[2] = static_cast<std::uint8_t>(u >> 16);
    out[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetI32(const std::uint8_t* in)
{
    const std::uint32_t u = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 |
                            std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
    return static_cast<std::int32_t>(u);
}

void PutOffset(std::uint8_t* out, const Offset& o)
{
    PutI32(out, o.dx);
    PutI32(out + 4, o.dy);
}

Offset GetOffset(const std::uint8_t* in)
{
    return Offset{GetI32(in), GetI32(in + 4)};
}

ChannelRecord DecodeChannelRecord(const std::array<std::uint8_t, SettingRecordSize>& bytes)
{
    ChannelRecord record;
    const std::uint8_t* b = bytes.data();
    record.OutputWidth = GetI32(b + setting_field::Width);
    record.OutputHeight = GetI32(b + setting_field::Height);
    record.GridMode = GetI32(b + setting_field::Mode);
    for (int c = 0; c < GridSize; ++c)
        for (int r = 0; r < GridSize; ++r)
            record.GridOffset[c][r] =
                GetOffset(b + setting_field::GridOffsets + (GridSize * c + r) * 8);
    for (int i = 0; i < CornerCount; ++i)
        record.CornerOffset[i] = GetOffset(b + setting_field::CornerOffsets + i * 8);
    return record;
}

} // namespace

ChannelRecord RecordFromChannel(const ChannelState& ch)
{
    return ChannelRecord{ch.OutputWidth, ch.OutputHeight, ch.GridMode, ch.GridOffset,
                         ch.CornerOffset};
}

void StoreRecordInChannel(const ChannelRecord& record, ChannelState& ch)
{
    ch.OutputWidth = record.OutputWidth;
    ch.OutputHeight = record.OutputHeight;
    ch.GridMode = record.GridMode;
    ch.GridOffset = record.GridOffset;
    ch.CornerOffset = record.CornerOffset;
}

std::array<std::uint8_t, SettingRecordSize> EncodeChannelRecord(const ChannelRecord& record)
{
    std::array<std::uint8_t, SettingRecordSize> bytes{};
    std::uint8_t* b = bytes.data();
    PutI32(b + setting_field::Width, record.OutputWidth);
    PutI32(b + setting_field::Height, record.OutputHeight);
    PutI32(b + setting_field::Mode, record.GridMode);
    for (int c = 0; c < GridSize; ++c)
        for (int r = 0; r < GridSize; ++r)
            PutOffset(b + setting_field::GridOffsets + (GridSize * c + r) * 8,
                      record.GridOffset[c][r]);
    for (int i = 0; i < CornerCount; ++i)
        PutOffset(b + setting_field::CornerOffsets + i * 8, record.CornerOffset[i]);
    return bytes;
}

std::vector<std::uint8_t> SerializeSettingFile(const ToolState& state)
{
    std::vector<std::uint8_t> file(SettingFileHeader.begin(), SettingFileHeader.end());
    file.reserve(SettingFileSize);
    for (const ChannelState& ch : state.channels) {
        const auto record = EncodeChannelRecord(RecordFromChannel(ch));
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

std::size_t ReadChannelRecord(std::span<const std::uint8_t> file, int ch, ChannelRecord& inOut)
{
    if (ch < 0 || ch >= ChannelCount)
        return 0;
    const std::size_t start = SettingHeaderSize + static_cast<std::size_t>(ch) * SettingRecordSize;
    if (file.size() <= start)
        return 0;
    const std::size_t present = std::min(file.size() - start, SettingRecordSize);
    // Laying the present bytes over the record's own image gives exactly the
    // sequential read: a cut field keeps its old high bytes, later fields stay.
    auto bytes = EncodeChannelRecord(inOut);
    std::memcpy(bytes.data(), file.data() + start, present);
    inOut = DecodeChannelRecord(bytes);
    return present;
}

std::optional<std::string> ValidateChannelRecord(const ChannelRecord& record)
{
    if (!IsValidGridMode(record.GridMode))
        return "grid mode " + std::to_string(record.GridMode) + " is outside 0..6";
    if (record.OutputWidth < 0 || record.OutputHeight < 0)
        return "negative output resolution " +
               ResolutionText(record.OutputWidth, record.OutputHeight);
    if (record.OutputWidth > MaxRecordSize || record.OutputHeight > MaxRecordSize)
        return "output resolution " + ResolutionText(record.OutputWidth, record.OutputHeight) +
               " is larger than " + ResolutionText(MaxRecordSize, MaxRecordSize);
    return std::nullopt;
}

} // namespace zevir
