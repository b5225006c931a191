// Operations on the warp model of the current channel: grid mode, output
// resolution, the nominal lattice, and the conversions between point
// positions and offsets. None of them talks to the box.
#pragma once

#include <cstdint>

#include "model/ToolState.h"
#include "protocol/Codes.h"

namespace zevir {

// (width - 1) / 16 + 1 truncated toward zero, limited to the last column the
// mesh table holds; a wider output is sampled only as far as the table goes.
std::int32_t LastMeshColumnFor(std::int32_t width);
std::int32_t LastMeshRowFor(std::int32_t height);

// GridMode := mode and the control counts of that mode.
void SetGridMode(ToolState& state, GridMode mode);

// Stores the resolution, the last mesh column and row, rebuilds the lattice
// and puts the grid, the corners and the mesh tables back to identity.
void SetOutputResolution(ToolState& state, std::int32_t width, std::int32_t height);

// Lattice from the resolution; grid, work grid and corners onto it; offsets zero.
void InitLattice(ToolState& state);

// ControlGrid and WorkGrid onto the current lattice, then identity tables.
void ResetGridToLattice(ToolState& state);

// MeshX[c][r] = 256 c and MeshY[c][r] = 256 r over the whole tables.
void InitIdentityTables(ToolState& state);

// GridOffset := ControlGrid - lattice, each difference truncated toward zero.
void UpdateGrid(ToolState& state);

// ControlGrid := lattice + GridOffset; CornerPos := CornerBase + CornerOffset.
void RenewGrid(ToolState& state);

// WorkGrid := ControlGrid of the current channel.
void CopyGridToWork(ToolState& state);

} // namespace zevir
