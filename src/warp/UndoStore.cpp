#include "warp/UndoStore.h"

#include <array>

namespace zevir {

namespace {

void PutI32(std::uint8_t* at, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetI32(const std::uint8_t* at)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

void PushUndoRecord(ChannelState& ch, const UndoRecord& r)
{
    if (ch.UndoStore.size() < ch.UndoPos + UndoRecordSize)
        ch.UndoStore.resize(ch.UndoPos + UndoRecordSize);
    std::uint8_t* at = ch.UndoStore.data() + ch.UndoPos;
    PutI32(at, r.mode);
    PutI32(at + 4, r.col);
    PutI32(at + 8, r.row);
    PutI32(at + 12, r.dx);
    PutI32(at + 16, r.dy);
    ch.UndoPos += UndoRecordSize;
}

std::optional<UndoRecord> PopUndoRecord(ChannelState& ch)
{
    if (ch.UndoPos < UndoRecordSize || ch.UndoPos > ch.UndoStore.size())
        return std::nullopt;
    ch.UndoPos -= UndoRecordSize;
    const std::uint8_t* at = ch.UndoStore.data() + ch.UndoPos;
    return UndoRecord{GetI32(at), GetI32(at + 4), GetI32(at + 8), GetI32(at + 12),
                      GetI32(at + 16)};
}

void ClearUndo(ChannelState& ch)
{
    ch.UndoStore.clear();
    ch.UndoPos = 0;
}

}  // namespace zevir
