// The per-channel undo stack. A point or corner move leaves a 20-byte record
// of five little-endian 32-bit values (mode, column, row, dx, dy before the
// move). A change of the whole warp at once (a warp brought in from a file or
// worked out by the camera alignment) leaves the warp it replaced: its mode,
// every grid offset and the four corner offsets, followed by a 20-byte record
// whose mode is WholeWarpMark and whose column holds the length of the warp
// before it, so that the stack is still read from its top one step at a time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "model/ChannelState.h"
#include "model/ToolState.h"

namespace zevir {

struct UndoRecord {
    std::int32_t mode = 0;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

inline constexpr std::size_t UndoRecordSize = 20;

// The warp of a channel as a whole-warp undo step restores it.
struct WarpSnapshot {
    std::int32_t mode = 0;
    Grid<Offset> gridOffset{};
    std::array<Offset, CornerCount> cornerOffset{};
    bool operator==(const WarpSnapshot&) const = default;
};

// The mode field of the record that closes a whole-warp step (no grid mode
// has it).
inline constexpr std::int32_t WholeWarpMark = -1;
// Bytes of the warp before that record: mode, 17 x 17 offsets, 4 corners.
inline constexpr std::size_t WarpSnapshotSize = 4 * (1 + 2 * GridSize * GridSize + 2 * CornerCount);

using UndoStep = std::variant<UndoRecord, WarpSnapshot>;

WarpSnapshot TakeWarpSnapshot(const ChannelState& ch);

// The warps of all channels, taken before a change of several at once; then
// one whole-warp step for each channel whose warp the change replaced.
using WarpSnapshots = std::array<WarpSnapshot, ChannelCount>;
WarpSnapshots TakeWarpSnapshots(const ToolState& state);
void PushChangedWarps(ToolState& state, const WarpSnapshots& before);

// Writes the record at the top of the channel's store; dead bytes past the
// top are overwritten, the store grows when needed.
void PushUndoRecord(ChannelState& ch, const UndoRecord& record);
void PushWarpSnapshot(ChannelState& ch, const WarpSnapshot& snapshot);
// Takes the newest step off the store, or nothing when it holds none (or
// when what lies under its top is not a step the store wrote).
std::optional<UndoStep> PopUndoStep(ChannelState& ch);
void ClearUndo(ChannelState& ch);

}  // namespace zevir
