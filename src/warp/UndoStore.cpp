/*
 * Packs undo steps into a channel's byte store and reads them back from the top. UndoPos marks the
 * top, while the store's size is only the room reached so far, so popping lowers UndoPos and
 * leaves the bytes for the next push to overwrite. Each step ends in a 20-byte record, which lets
 * PopUndoStep tell from the last 20 bytes how far down the step begins.
 */
#include "warp/UndoStore.h"

namespace zevir {

namespace {

void PutI32(std::uint8_t* at, std::int32_t value)
{
    // Shifting the unsigned value gives the same bytes on any machine: 258 becomes 02 01 00 00 and
    // -1 becomes FF FF FF FF.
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

// Room for `bytes` more at the top; returns where they go and moves the top.
std::uint8_t* Reserve(ChannelState& ch, std::size_t bytes)
{
    // Growing may move the buffer, so a pointer returned by an earlier call must not be used after
    // this one.
    if (ch.UndoStore.size() < ch.UndoPos + bytes)
        ch.UndoStore.resize(ch.UndoPos + bytes);
    std::uint8_t* at = ch.UndoStore.data() + ch.UndoPos;
    ch.UndoPos += bytes;
    return at;
}

void PutRecord(std::uint8_t* at, const UndoRecord& r)
{
    PutI32(at, r.mode);
    PutI32(at + 4, r.col);
    PutI32(at + 8, r.row);
    PutI32(at + 12, r.dx);
    PutI32(at + 16, r.dy);
}

}  // namespace

WarpSnapshot TakeWarpSnapshot(const ChannelState& ch)
{
    return WarpSnapshot{ch.GridMode, ch.GridOffset, ch.CornerOffset};
}

WarpSnapshots TakeWarpSnapshots(const ToolState& state)
{
    WarpSnapshots all;
    for (std::size_t ch = 0; ch < all.size(); ++ch)
        all[ch] = TakeWarpSnapshot(state.channels[ch]);
    return all;
}

void PushChangedWarps(ToolState& state, const WarpSnapshots& before)
{
    for (std::size_t ch = 0; ch < before.size(); ++ch)
        if (TakeWarpSnapshot(state.channels[ch]) != before[ch])
            PushWarpSnapshot(state.channels[ch], before[ch]);
}

void PushUndoRecord(ChannelState& ch, const UndoRecord& r)
{
    PutRecord(Reserve(ch, UndoRecordSize), r);
}

void PushWarpSnapshot(ChannelState& ch, const WarpSnapshot& s)
{
    // One reservation covers the warp and its closing record, so `at` stays valid throughout: 4 +
    // 17 * 17 * 8 + 4 * 8 = 2348 bytes of warp, then 20 of record.
    std::uint8_t* at = Reserve(ch, WarpSnapshotSize + UndoRecordSize);
    PutI32(at, s.mode);
    at += 4;
    for (const auto& column : s.gridOffset) {
        for (const Offset& o : column) {
            PutI32(at, o.dx);
            PutI32(at + 4, o.dy);
            at += 8;
        }
    }
    for (const Offset& o : s.cornerOffset) {
        PutI32(at, o.dx);
        PutI32(at + 4, o.dy);
        at += 8;
    }
    PutRecord(at, {WholeWarpMark, static_cast<std::int32_t>(WarpSnapshotSize), 0, 0, 0});
}

std::optional<UndoStep> PopUndoStep(ChannelState& ch)
{
    if (ch.UndoPos < UndoRecordSize || ch.UndoPos > ch.UndoStore.size())
        return std::nullopt;
    const std::uint8_t* top = ch.UndoStore.data() + ch.UndoPos - UndoRecordSize;
    const UndoRecord r{GetI32(top), GetI32(top + 4), GetI32(top + 8), GetI32(top + 12),
                       GetI32(top + 16)};
    if (r.mode != WholeWarpMark) {
        ch.UndoPos -= UndoRecordSize;
        return r;
    }
    // Both conditions are tested before UndoPos moves, so a refused step leaves the store as it
    // was.
    if (r.col != static_cast<std::int32_t>(WarpSnapshotSize) ||
        ch.UndoPos < UndoRecordSize + WarpSnapshotSize)
        return std::nullopt;
    ch.UndoPos -= UndoRecordSize + WarpSnapshotSize;
    const std::uint8_t* at = ch.UndoStore.data() + ch.UndoPos;
    WarpSnapshot s;
    s.mode = GetI32(at);
    at += 4;
    for (auto& column : s.gridOffset) {
        for (Offset& o : column) {
            o = {GetI32(at), GetI32(at + 4)};
            at += 8;
        }
    }
    for (Offset& o : s.cornerOffset) {
        o = {GetI32(at), GetI32(at + 4)};
        at += 8;
    }
    return s;
}

void ClearUndo(ChannelState& ch)
{
    ch.UndoStore.clear();
    ch.UndoPos = 0;
}

}  // namespace zevir
