// Applying one channel record of a setting file image to the tool's state,
// as Load Setting does for each channel in turn.
#pragma once

#include <cstdint>
#include <span>

#include "model/ToolState.h"

namespace zevir {

// For a channel the box has reported, acting on CurrentChannel: read the
// resolution and mode, SetGridMode and SetOutputResolution with them (grid
// back on the lattice), read the grid and corner offsets over the zeroed
// ones, then RenewGrid. Mesh tables are left to the caller.
void ApplyReportedChannelRecord(ToolState& state, std::span<const std::uint8_t> file);

// For a channel the box has not reported: the five fields as they are, no
// recomputation.
void ApplyUnreportedChannelRecord(ToolState& state, std::span<const std::uint8_t> file, int ch);

} // namespace zevir
