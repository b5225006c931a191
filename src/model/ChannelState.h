// Everything the tool keeps for one output channel. Plain data: the
// operations that change it live with their subsystem.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zevir {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF&) const = default;
};

struct Offset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool operator==(const Offset&) const = default;
};

inline constexpr int GridSize = 17;      // grid columns and rows, 0..16
inline constexpr int CornerCount = 4;    // top left, top right, bottom left, bottom right
inline constexpr int UniEntries = 680;   // 21 rows of 32 plus 8 spare
inline constexpr int UniRowStride = 32;

// Column-major 17 x 17 grid: [column][row].
template <typename T>
using Grid = std::array<std::array<T, GridSize>, GridSize>;

struct ChannelState {
    // Warp model.
    std::int32_t OutputWidth = 0;
    std::int32_t OutputHeight = 0;
    std::int32_t GridMode = 0;
    std::int32_t ActiveCols = 0;
    std::int32_t ActiveRows = 0;
    std::int32_t LastMeshCol = 0;
    std::int32_t LastMeshRow = 0;
    std::array<std::int32_t, GridSize> LatticeX{};
    std::array<std::int32_t, GridSize> LatticeY{};
    Grid<PointF> ControlGrid{};
    Grid<Offset> GridOffset{};
    std::array<PointF, CornerCount> CornerBase{};
    std::array<Offset, CornerCount> CornerOffset{};
    std::array<PointF, CornerCount> CornerPos{};
    std::int32_t CursorCol = 0;
    std::int32_t CursorRow = 0;
    std::int32_t AdjustStep = 0;
    std::int32_t PatternIndex = 0;
    std::int32_t CursorVisible = 0;
    // Undo stack of 20-byte records; UndoPos is the top, bytes past it are dead.
    std::vector<std::uint8_t> UndoStore;
    std::size_t UndoPos = 0;

    // Input resolution as the box reports it.
    std::uint16_t InputWidth = 0;
    std::uint16_t InputHeight = 0;

    // Blend zones.
    std::int32_t EdgeLeft = 0, EdgeRight = 0, EdgeTop = 0, EdgeBottom = 0;
    std::int32_t EdgeLeftShift = 0, EdgeRightShift = 0, EdgeTopShift = 0, EdgeBottomShift = 0;
    std::int32_t CornerTL = 0, CornerTR = 0, CornerBL = 0, CornerBR = 0;
    std::int32_t Marker = 0;

    // Blend gamma and offsets.
    std::int32_t GammaTrans = 0, GammaGain = 0, Bias = 0;
    std::int32_t TransOffsetR = 0, TransOffsetG = 0, TransOffsetB = 0;
    std::int32_t NonTransOffsetR = 0, NonTransOffsetG = 0, NonTransOffsetB = 0;

    // Colour.
    std::int32_t ColorGainR = 0, ColorGainG = 0, ColorGainB = 0;
    std::int32_t ColorOffsetR = 0, ColorOffsetG = 0, ColorOffsetB = 0;

    // Uniformity.
    std::array<std::int32_t, UniEntries> UniGain{};
    std::array<std::int32_t, UniEntries> UniOffset{};
    std::int32_t UniEnable = 0;
    std::int32_t UniAutoUpdate = 0;
    std::int32_t UniCursorX = 0, UniCursorY = 0;
    std::int32_t UniLastGain = 0, UniLastOffset = 0;

    // Video wall.
    std::int32_t HZoom = 0, VZoom = 0, HPan = 0, VPan = 0;
    std::int32_t OverLapLeft = 0, OverLapRight = 0, OverLapTop = 0, OverLapBottom = 0;
};

}  // namespace zevir
