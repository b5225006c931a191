/*
 * Checks how a warp grid passes between its forms. Setting a resolution lays out a 17 x 17
 * lattice, UpdateGrid turns grid positions into whole-pixel offsets from it, and RenewGrid
 * rebuilds positions from those offsets. The grid calls act on the current channel of one
 * ToolState, while the work grid and mesh tables belong to the state as a whole. A resolution has
 * to be set before offsets mean anything, and UpdateGrid must run before RenewGrid, or edited
 * positions are lost.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/ToolState.h"
#include "warp/GridModes.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

std::unique_ptr<ToolState> MakeState(int channel = 0)
{
    auto state = std::make_unique<ToolState>();
    state->CurrentChannel = channel;
    return state;
}

// An identity entry is its own raster position in sixteenths of a pixel: entries lie 16 pixels
// apart, so column 3 holds 48 * 16 = 768.
bool TablesAreIdentity(const ToolState& s)
{
    for (int c = 0; c < MeshTable::Cols; ++c)
        for (int r = 0; r < MeshTable::Rows; ++r)
            if (s.MeshX.at(c, r) != c * 256 || s.MeshY.at(c, r) != r * 256)
                return false;
    return true;
}

TEST(WarpModel, OutputResolutionResetsTheGridOntoTheLattice)
{
    auto state = MakeState(2);
    ChannelState& ch = state->current();
    // Leftovers of an earlier warp that the reset must discard.
    ch.GridMode = 5;
    ch.ControlGrid[3][4] = {7, 9};
    ch.GridOffset[3][4] = {5, -6};
    ch.CornerOffset[3] = {11, 12};
    state->WorkGrid[1][1] = {1, 1};
    state->MeshX.at(10, 10) = 0x1234;

    SetOutputResolution(*state, 1920, 1080);

    // These are 1080 * k / 16 truncated: k = 1 gives 67.5 and is stored as 67, k = 3 gives 202.5
    // and is stored as 202.
    const int latticeY[17] = {0,   67,  135, 202, 270, 337, 405,  472, 540,
                              607, 675, 742, 810, 877, 945, 1012, 1080};
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(ch.LatticeX[k], 120 * k);
        EXPECT_EQ(ch.LatticeY[k], latticeY[k]);
    }
    // A partly covered 16-pixel cell still counts: 1920 / 16 is exactly 120, while 1080 / 16 =
    // 67.5 goes up to 68.
    EXPECT_EQ(ch.LastMeshCol, 120);
    EXPECT_EQ(ch.LastMeshRow, 68);
    EXPECT_EQ(ch.GridMode, 5) << "the mode is not the resolution's business";
    for (int c = 0; c < 17; ++c) {
        for (int r = 0; r < 17; ++r) {
            const PointF lattice{float(120 * c), float(latticeY[r])};
            EXPECT_EQ(ch.ControlGrid[c][r], lattice);
            EXPECT_EQ(state->WorkGrid[c][r], lattice);
            EXPECT_EQ(ch.GridOffset[c][r], Offset{});
        }
    }
    // Corners run left to right, then top to bottom, so index 1 is top right and index 2 is bottom
    // left.
    const PointF corners[4] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ch.CornerBase[i], corners[i]);
        EXPECT_EQ(ch.CornerPos[i], corners[i]);
        EXPECT_EQ(ch.CornerOffset[i], Offset{});
    }
    EXPECT_TRUE(TablesAreIdentity(*state));
    // Other channels are untouched.
    EXPECT_EQ(state->channels[0].OutputWidth, 0);
}

TEST(WarpModel, LatticeTruncatesAndLastMeshIndexesStayInsideTheTables)
{
    auto state = MakeState();
    SetOutputResolution(*state, 1400, 1050);
    const ChannelState& ch = state->current();
    EXPECT_EQ(ch.LatticeX[1], 87);
    EXPECT_EQ(ch.LatticeX[2], 175);
    EXPECT_EQ(ch.LatticeX[3], 262);
    EXPECT_EQ(ch.LatticeX[16], 1400);
    EXPECT_EQ(ch.LastMeshCol, 88);
    EXPECT_EQ(ch.LastMeshRow, 66);

    // The expected values follow (size - 1) / 16 + 1 with division toward zero, capped at column
    // 124 and row 77. There is no lower cap, so -100 gives -101 / 16 + 1 = -5. For INT32_MIN the
    // subtraction does not fit in 32 bits and needs wider arithmetic.
    const struct {
        int size, lastCol, lastRow;
    } cases[] = {
        {0, 1, 1},       {1, 1, 1},       {16, 1, 1},           {17, 2, 2},
        {-100, -5, -5},  {1232, 77, 77},  {1233, 78, 77},       {1984, 124, 77},
        {1985, 124, 77}, {4096, 124, 77}, {INT32_MAX, 124, 77}, {INT32_MIN, -134217727, -134217727},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastMeshColumnFor(c.size), c.lastCol) << c.size;
        EXPECT_EQ(LastMeshRowFor(c.size), c.lastRow) << c.size;
    }
}

TEST(WarpModel, GridModeSetsCountsAndNeverIndexesOutsideTheTable)
{
    const struct {
        int mode, stored, cols, rows;
        const char* caption;
    } cases[] = {
        {0, 0, 2, 2, "2x2"},         {1, 1, 3, 3, "3x3"}, {2, 2, 5, 3, "5x3"},
        {3, 3, 5, 5, "5x5"},         {4, 4, 9, 5, "9x5"}, {5, 5, 9, 9, "9x9"},
        {6, 6, 17, 17, "17x17"},     {7, 0, 2, 2, "2x2"}, {-1, 0, 2, 2, "2x2"},
        {INT32_MIN, 0, 2, 2, "2x2"},
    };
    auto state = MakeState(1);
    for (const auto& c : cases) {
        // One channel goes through the cases in order, so mode 7, coming right after 17x17, has to
        // switch back to 2x2 instead of leaving the previous counts in place.
        SetGridMode(*state, GridModeFrom(c.mode));
        EXPECT_EQ(state->current().GridMode, c.stored) << c.mode;
        EXPECT_EQ(state->current().ActiveCols, c.cols) << c.mode;
        EXPECT_EQ(state->current().ActiveRows, c.rows) << c.mode;
        EXPECT_STREQ(GridModeCaption(c.mode), c.caption);
    }
    // Mode 2 is 5x3: control columns lie every 4 lattice steps but control rows every 8, so (4, 4)
    // fails on its row and (4, 8) passes.
    EXPECT_TRUE(IsControlPoint(1, 8, 16));
    EXPECT_FALSE(IsControlPoint(2, 4, 4));
    EXPECT_TRUE(IsControlPoint(2, 4, 8));
    EXPECT_FALSE(IsControlColumn(6, 17));
    EXPECT_FALSE(IsControlRow(6, -1));
    EXPECT_TRUE(IsControlColumn(99, 16));
    EXPECT_FALSE(IsControlColumn(99, 8));
}

TEST(WarpModel, UpdateGridTruncatesTowardZero)
{
    auto state = MakeState();
    SetOutputResolution(*state, 1920, 1080);
    ChannelState& ch = state->current();
    // Lattice point (1, 1) is (120, 67). Rounding down would turn -19.3 into -20; truncation gives
    // -19.
    ch.ControlGrid[1][1] = {100.7f, 67 + 3.9f};  // -19.3, +3.9
    ch.ControlGrid[2][3] = {239.5f, 202 - 0.5f}; // -0.5 both
    ch.ControlGrid[16][16] = {1920 + 64.99f, 1080 - 64.99f};
    UpdateGrid(*state);
    EXPECT_EQ(ch.GridOffset[1][1], (Offset{-19, 3}));
    EXPECT_EQ(ch.GridOffset[2][3], (Offset{0, 0}));
    EXPECT_EQ(ch.GridOffset[16][16], (Offset{64, -64}));
    EXPECT_EQ(ch.GridOffset[5][5], Offset{});
}

TEST(WarpModel, RenewGridAfterUpdateGridKeepsControlPointsAndPullsDerivedOnesToTheLattice)
{
    auto state = MakeState();
    SetOutputResolution(*state, 1920, 1080);
    SetGridMode(*state, GridMode::Grid5x5); // 5x5
    ChannelState& ch = state->current();
    ch.ControlGrid[4][4] = {480 + 37, 270 - 21};
    ch.ControlGrid[8][8] = {960 - 50, 540 + 45};
    ch.ControlGrid[12][4] = {1440 + 13, 270 + 30};
    CalcWarpTable(*state); // derives the other points
    // RenewGrid overwrites ControlGrid, so the comparison needs a copy taken beforehand.
    const Grid<PointF> derived = ch.ControlGrid;

    UpdateGrid(*state);
    ch.CornerOffset[1] = {-30, 12};
    RenewGrid(*state);

    for (int c = 0; c < 17; ++c) {
        for (int r = 0; r < 17; ++r) {
            const PointF& p = ch.ControlGrid[c][r];
            const PointF& d = derived[c][r];
            // Control points were moved by whole pixels, so their offsets lose nothing and the
            // round trip is exact.
            if (IsControlPoint(3, c, r)) {
                EXPECT_EQ(p, d) << c << "," << r;
                continue;
            }
            // Dropping the fraction of an offset can only pull a point towards the lattice, by
            // less than a pixel: a derived y of 67.5 over lattice 67 has offset 0.5, stored as 0,
            // and comes back as 67.
            const float lx = float(ch.LatticeX[c]), ly = float(ch.LatticeY[r]);
            EXPECT_LT(std::fabs(p.x - d.x), 1.0f);
            EXPECT_LT(std::fabs(p.y - d.y), 1.0f);
            EXPECT_LE(std::fabs(p.x - lx), std::fabs(d.x - lx));
            EXPECT_LE(std::fabs(p.y - ly), std::fabs(d.y - ly));
            EXPECT_EQ(p.x, std::trunc(p.x));
        }
    }
    EXPECT_EQ(ch.CornerPos[1], (PointF{1890, 12}));
    EXPECT_EQ(ch.CornerPos[0], (PointF{0, 0}));
}

TEST(WarpModel, RenewGridDoesNotOverflowOnExtremeFileOffsets)
{
    auto state = MakeState();
    SetOutputResolution(*state, 1920, 1080);
    ChannelState& ch = state->current();
    ch.GridOffset[16][16] = {INT32_MAX, INT32_MIN};
    RenewGrid(*state);
    // The sum must be made in double and rounded once: 2147485567 becomes the float 2147485440,
    // whereas adding two floats would give 2147485696.
    EXPECT_EQ(ch.ControlGrid[16][16].x, float(1920.0 + INT32_MAX));
    EXPECT_EQ(ch.ControlGrid[16][16].y, float(1080.0 + INT32_MIN));
    // Back to offsets: out-of-range positions saturate instead of overflowing.
    ch.ControlGrid[16][16] = {1e10f, -1e10f};
    // NaN has no integer value, and converting it directly is undefined in C++; the expected
    // offset is zero.
    ch.ControlGrid[0][0] = {std::nanf(""), 0};
    UpdateGrid(*state);
    EXPECT_EQ(ch.GridOffset[16][16], (Offset{INT32_MAX, INT32_MIN}));
    EXPECT_EQ(ch.GridOffset[0][0], Offset{});
}

TEST(WarpModel, CopyGridToWorkTakesTheCurrentChannel)
{
    auto state = MakeState(3);
    SetOutputResolution(*state, 1280, 720);
    state->current().ControlGrid[5][6] = {1.5f, 2.5f};
    // A different value at the same point of channel 0 shows up a copy that ignores
    // CurrentChannel.
    state->channels[0].ControlGrid[5][6] = {99, 99};
    CopyGridToWork(*state);
    EXPECT_EQ(state->WorkGrid[5][6], (PointF{1.5f, 2.5f}));
    EXPECT_EQ(state->WorkGrid[16][16], (PointF{1280, 720}));
}

} // namespace
} // namespace zevir
