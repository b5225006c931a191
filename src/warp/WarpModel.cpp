#include "warp/WarpModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "warp/GridModes.h"

namespace zevir {

namespace {

// Truncation toward zero that saturates instead of overflowing; a NaN gives 0.
std::int32_t TruncToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lo, hi));
}

// Whole-pixel lattice position plus offset; 64-bit so file values cannot overflow.
float LatticePlus(std::int32_t lattice, std::int32_t offset)
{
    return static_cast<float>(static_cast<std::int64_t>(lattice) + offset);
}

std::int32_t LastMeshIndex(std::int32_t size, int tableSize)
{
    const std::int64_t last = (static_cast<std::int64_t>(size) - 1) / 16 + 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(last, tableSize - 1));
}

} // namespace

std::int32_t LastMeshColumnFor(std::int32_t width)
{
    return LastMeshIndex(width, MeshTable::Cols);
}

std::int32_t LastMeshRowFor(std::int32_t height)
{
    return LastMeshIndex(height, MeshTable::Rows);
}

void SetGridMode(ToolState& state, GridMode mode)
{
    ChannelState& ch = state.current();
    ch.GridMode = static_cast<std::int32_t>(Index(mode));
    ch.ActiveCols = GridModeColumns(ch.GridMode);
    ch.ActiveRows = GridModeRows(ch.GridMode);
}

void SetOutputResolution(ToolState& state, std::int32_t width, std::int32_t height)
{
    ChannelState& ch = state.current();
    ch.OutputWidth = width;
    ch.OutputHeight = height;
    ch.LastMeshCol = LastMeshColumnFor(width);
    ch.LastMeshRow = LastMeshRowFor(height);
    InitLattice(state);
    ResetGridToLattice(state);
}

void InitLattice(ToolState& state)
{
    ChannelState& ch = state.current();
    for (int j = 0; j < GridSize; ++j) {
        ch.LatticeY[j] =
            static_cast<std::int32_t>(static_cast<std::int64_t>(j) * ch.OutputHeight / 16);
        for (int k = 0; k < GridSize; ++k) {
            if (j == 0)
                ch.LatticeX[k] =
                    static_cast<std::int32_t>(static_cast<std::int64_t>(k) * ch.OutputWidth / 16);
            const PointF p{static_cast<float>(ch.LatticeX[k]), static_cast<float>(ch.LatticeY[j])};
            ch.ControlGrid[k][j] = p;
            state.WorkGrid[k][j] = p;
            ch.GridOffset[k][j] = Offset{};
        }
    }
    constexpr int last = GridSize - 1;
    const PointF corners[CornerCount] = {ch.ControlGrid[0][0], ch.ControlGrid[last][0],
                                         ch.ControlGrid[0][last], ch.ControlGrid[last][last]};
    for (int i = 0; i < CornerCount; ++i) {
        ch.CornerBase[i] = corners[i];
        ch.CornerPos[i] = corners[i];
        ch.CornerOffset[i] = Offset{};
    }
}

void ResetGridToLattice(ToolState& state)
{
    ChannelState& ch = state.current();
    for (int c = 0; c < GridSize; ++c) {
        for (int r = 0; r < GridSize; ++r) {
            const PointF p{static_cast<float>(ch.LatticeX[c]), static_cast<float>(ch.LatticeY[r])};
            ch.ControlGrid[c][r] = p;
            state.WorkGrid[c][r] = p;
        }
    }
    InitIdentityTables(state);
}

void InitIdentityTables(ToolState& state)
{
    for (int c = 0; c < MeshTable::Cols; ++c) {
        for (int r = 0; r < MeshTable::Rows; ++r) {
            state.MeshX.at(c, r) = static_cast<std::uint16_t>(c * 256);
            state.MeshY.at(c, r) = static_cast<std::uint16_t>(r * 256);
        }
    }
}

void UpdateGrid(ToolState& state)
{
    ChannelState& ch = state.current();
    for (int c = 0; c < GridSize; ++c) {
        for (int r = 0; r < GridSize; ++r) {
            const PointF& p = ch.ControlGrid[c][r];
            ch.GridOffset[c][r] = Offset{TruncToInt32(double(p.x) - ch.LatticeX[c]),
                                         TruncToInt32(double(p.y) - ch.LatticeY[r])};
        }
    }
}

void RenewGrid(ToolState& state)
{
    ChannelState& ch = state.current();
    for (int c = 0; c < GridSize; ++c) {
        for (int r = 0; r < GridSize; ++r) {
            const Offset& o = ch.GridOffset[c][r];
            ch.ControlGrid[c][r] =
                PointF{LatticePlus(ch.LatticeX[c], o.dx), LatticePlus(ch.LatticeY[r], o.dy)};
        }
    }
    for (int i = 0; i < CornerCount; ++i) {
        ch.CornerPos[i] =
            PointF{static_cast<float>(double(ch.CornerOffset[i].dx) + ch.CornerBase[i].x),
                   static_cast<float>(double(ch.CornerOffset[i].dy) + ch.CornerBase[i].y)};
    }
}

void CopyGridToWork(ToolState& state)
{
    state.WorkGrid = state.current().ControlGrid;
}

} // namespace zevir
