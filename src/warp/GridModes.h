// The seven control-point layouts of the warp grid. Each mode marks which of
// the 17 grid columns and rows carry control points; the others are derived.
//
// A mode value can come from a file or a control, so every accessor takes any
// int and treats a value outside 0..6 as mode 0 ("2x2"): nothing indexes the
// tables with an unchecked mode.
#pragma once

#include <cstdint>

#include "model/ChannelState.h"
#include "protocol/Codes.h"

namespace zevir {

inline constexpr int GridModeCount = static_cast<int>(CodeCount<GridMode>);

// 1 = control line, 0 = derived.
inline constexpr std::uint8_t ColumnMask[GridModeCount][GridSize] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, // 2x2
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, // 3x3
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, // 5x3
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, // 5x5
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 9x5
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 9x9
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // 17x17
};

inline constexpr std::uint8_t RowMask[GridModeCount][GridSize] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, // 2x2
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, // 3x3
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, // 5x3
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, // 5x5
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, // 9x5
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 9x9
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // 17x17
};

inline constexpr int ColumnCounts[GridModeCount] = {2, 3, 5, 5, 9, 9, 17};
inline constexpr int RowCounts[GridModeCount] = {2, 3, 3, 5, 5, 9, 17};

// Columns first, as the mode buttons read.
inline constexpr const char* GridModeCaptions[GridModeCount] = {"2x2", "3x3", "5x3",  "5x5",
                                                                "9x5", "9x9", "17x17"};

namespace detail {
constexpr bool CountsMatchMasks()
{
    for (int m = 0; m < GridModeCount; ++m) {
        int cols = 0, rows = 0;
        for (int k = 0; k < GridSize; ++k) {
            cols += ColumnMask[m][k];
            rows += RowMask[m][k];
        }
        if (cols != ColumnCounts[m] || rows != RowCounts[m] || !ColumnMask[m][0] ||
            !ColumnMask[m][GridSize - 1] || !RowMask[m][0] || !RowMask[m][GridSize - 1])
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::CountsMatchMasks(), "grid mode counts disagree with the masks");

inline constexpr bool IsValidGridMode(int mode)
{
    return mode >= 0 && mode < GridModeCount;
}

// The mode the tables are read with: out-of-range values fall back to 2x2,
// the layout that moves and derives no grid point.
inline constexpr int SafeGridMode(int mode)
{
    return IsValidGridMode(mode) ? mode : 0;
}

// The code of a stored or recorded mode, read as SafeGridMode reads it.
inline constexpr GridMode GridModeFrom(int mode)
{
    return CodeFrom<GridMode>(mode).value_or(GridMode::Grid2x2);
}

inline constexpr bool InGrid(int line)
{
    return line >= 0 && line < GridSize;
}

inline constexpr bool IsControlColumn(int mode, int column)
{
    return InGrid(column) && ColumnMask[SafeGridMode(mode)][column] != 0;
}

inline constexpr bool IsControlRow(int mode, int row)
{
    return InGrid(row) && RowMask[SafeGridMode(mode)][row] != 0;
}

// Active point: on a control column and a control row.
inline constexpr bool IsControlPoint(int mode, int column, int row)
{
    return IsControlColumn(mode, column) && IsControlRow(mode, row);
}

inline constexpr int GridModeColumns(int mode)
{
    return ColumnCounts[SafeGridMode(mode)];
}
inline constexpr int GridModeRows(int mode)
{
    return RowCounts[SafeGridMode(mode)];
}
inline constexpr const char* GridModeCaption(int mode)
{
    return GridModeCaptions[SafeGridMode(mode)];
}

} // namespace zevir
