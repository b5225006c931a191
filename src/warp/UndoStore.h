// The per-channel undo stack of point and corner moves: 20-byte records of
// five little-endian 32-bit values (mode, column, row, dx, dy before the move).
#pragma once

#include <cstdint>
#include <optional>

#include "model/ChannelState.h"

namespace zevir {

struct UndoRecord {
    std::int32_t mode = 0;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

inline constexpr std::size_t UndoRecordSize = 20;

// Writes the record at the top of the channel's store; dead bytes past the
// top are overwritten, the store grows when needed.
void PushUndoRecord(ChannelState& ch, const UndoRecord& record);
// Takes the newest record off the store, or nothing when it holds none.
std::optional<UndoRecord> PopUndoRecord(ChannelState& ch);
void ClearUndo(ChannelState& ch);

}  // namespace zevir
