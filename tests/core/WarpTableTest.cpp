#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "model/ToolState.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

namespace zevir {
namespace {

std::unique_ptr<ToolState> Channel(int width, int height, int mode)
{
    auto state = std::make_unique<ToolState>();
    state->CurrentChannel = 1;
    SetGridMode(*state, GridModeFrom(mode));
    SetOutputResolution(*state, width, height);
    return state;
}

// Moves grid point (c, r) by an offset the way a file or a point move does.
void Move(ToolState& s, int c, int r, int dx, int dy)
{
    s.current().GridOffset[c][r] = {dx, dy};
    RenewGrid(s);
}

std::uint16_t Word(int value)
{
    return static_cast<std::uint16_t>(value);
}

TEST(CalcWarpTable, LatticeGridGivesTheIdentityIn17x17And2x2)
{
    for (int mode : {6, 0}) {
        SCOPED_TRACE(mode);
        auto s = Channel(1920, 1080, mode);
        // Entries beyond the sampled area must keep whatever they held.
        s->MeshX.at(121, 0) = 0xDEAD;
        s->MeshY.at(0, 69) = 0xBEEF;
        s->MeshX.at(124, 77) = 0x1111;
        CalcWarpTable(*s);
        for (int i = 0; i <= 120; ++i) {
            for (int j = 0; j <= 68; ++j) {
                ASSERT_EQ(s->MeshX.at(i, j), Word(256 * i)) << i << "," << j;
                ASSERT_EQ(s->MeshY.at(i, j), Word(256 * j)) << i << "," << j;
            }
        }
        EXPECT_EQ(s->MeshX.at(121, 0), 0xDEAD);
        EXPECT_EQ(s->MeshY.at(0, 69), 0xBEEF);
        EXPECT_EQ(s->MeshX.at(124, 77), 0x1111);
    }
}

TEST(CalcWarpTable, LatticeGridIn5x5IsNotTheIdentityInY)
{
    auto s = Channel(1920, 1080, 3);
    CalcWarpTable(*s);
    const ChannelState& ch = s->current();
    // Row 1 is derived halfway between rows 0 and 4 and rounded up by the keystone.
    EXPECT_EQ(ch.ControlGrid[0][1].y, 67.5f);
    EXPECT_EQ(s->WorkGrid[0][1].y, 68.0f);
    EXPECT_EQ(ch.LatticeY[1], 67);
    EXPECT_EQ(ch.ControlGrid[1][0].x, 120.0f);

    int xDiffers = 0, yDiffers = 0;
    for (int i = 0; i <= 120; ++i) {
        for (int j = 0; j <= 68; ++j) {
            xDiffers += s->MeshX.at(i, j) != Word(256 * i);
            yDiffers += s->MeshY.at(i, j) != Word(256 * j);
        }
    }
    EXPECT_EQ(xDiffers, 0);
    EXPECT_GT(yDiffers, 0);
    EXPECT_NE(s->MeshY.at(0, 4), Word(256 * 4));
}

TEST(CalcWarpTable, PointsMovedRightLeaveTheLeftEdgeOutOfThePicture)
{
    auto s = Channel(1920, 1080, 6);
    for (int c = 0; c < 17; ++c)
        for (int r = 0; r < 17; ++r)
            s->current().GridOffset[c][r] = {200, 0};
    RenewGrid(*s);
    CalcWarpTable(*s);
    for (int j = 0; j <= 68; ++j) {
        for (int i = 0; 16 * i < 80; ++i)
            ASSERT_EQ(s->MeshX.at(i, j), 0xC001) << i << "," << j;
        // p - B[0] = -120 equals -d0: the comparison is strict, so column 5 is inside.
        ASSERT_EQ(s->MeshX.at(5, j), EncodeMeshValue(-120.0f)) << j;
        ASSERT_EQ(s->MeshX.at(60, j), EncodeMeshValue(760.0f)) << j;
        ASSERT_EQ(s->MeshY.at(60, j), Word(256 * j)) << j;
    }
}

TEST(CalcWarpTable, MeshWordsEncodeSixteenthsInTheLow16Bits)
{
    const struct {
        float value;
        std::uint16_t word;
    } cases[] = {
        {3068.0f, 0xBFC0},  {3071.0f, 0xBFF0}, {-1024.0f, 0xC001}, {0.0f, 0x0000},
        {-0.0625f, 0x0000}, {-0.125f, 0xFFFF}, {1.5f, 0x0018},     {-120.0f, 0xF881},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeMeshValue(c.value), c.word) << c.value;
    // Beyond the limits: X stops at 3068, Y at 3071, both at -1024 below.
    EXPECT_EQ(EncodeMeshValue(3069.5f, MeshXHighLimit), 0xBFC0);
    EXPECT_EQ(EncodeMeshValue(1e30f, MeshYHighLimit), 0xBFF0);
    EXPECT_EQ(EncodeMeshValue(-5000.0f), 0xC001);
    EXPECT_EQ(EncodeMeshValue(std::nanf("")), 0xC001);
}

TEST(CalcWarpTable, ValuesBeyondTheUpperBoundsAreClamped)
{
    // A wide and a tall output (sampled only as far as the tables go) whose
    // grid is squeezed, so the source positions grow past the limits while the
    // raster stays inside the warped picture.
    auto wide = Channel(3840, 1080, 6);
    for (int c = 0; c < 17; ++c)
        for (int r = 0; r < 17; ++r)
            wide->current().GridOffset[c][r] = {-wide->current().LatticeX[c] / 2, 0};
    RenewGrid(*wide);
    CalcWarpTable(*wide);
    EXPECT_EQ(wide->current().LastMeshCol, 124);
    EXPECT_EQ(wide->MeshX.at(95, 10), EncodeMeshValue(3040.0f)); // x = 2 * 1520
    EXPECT_EQ(wide->MeshX.at(96, 10), 0xBFC0);                   // 3072 clamped
    EXPECT_EQ(wide->MeshX.at(124, 10), 0xBFC0);

    auto tall = Channel(1920, 4800, 6);
    for (int c = 0; c < 17; ++c)
        for (int r = 0; r < 17; ++r)
            tall->current().GridOffset[c][r] = {0, -tall->current().LatticeY[r] * 3 / 4};
    RenewGrid(*tall);
    CalcWarpTable(*tall);
    EXPECT_EQ(tall->current().LastMeshRow, 77);
    EXPECT_EQ(tall->MeshY.at(10, 47), EncodeMeshValue(3008.0f)); // y = 4 * 752
    EXPECT_EQ(tall->MeshY.at(10, 48), 0xBFF0);                   // 3072 clamped
    EXPECT_EQ(tall->MeshY.at(10, 77), 0xBFF0);
}

TEST(CalcWarpTable, OversizedOutputNeverWritesPastTheTables)
{
    auto s = Channel(4096, 2160, 5);
    s->SaveSlot = 0x3C3C3C3C;
    s->LinkFlags = 0xA5;
    Move(*s, 8, 8, 40, -30);
    CalcWarpTable(*s);
    EXPECT_EQ(s->SaveSlot, 0x3C3C3C3C);
    EXPECT_EQ(s->LinkFlags, 0xA5);
    // The last column and row were sampled, not left at the identity.
    EXPECT_NE(s->MeshX.at(124, 77), Word(124 * 256));
}

TEST(CalcWarpTable, UnknownGridModeComputesLike2x2)
{
    for (int mode : {7, -1, 1000}) {
        auto s = Channel(1920, 1080, 0);
        s->current().GridMode = mode; // as a damaged file could leave it
        s->current().ControlGrid[8][8] = {1000, 600};
        CalcWarpTable(*s);
        EXPECT_EQ(s->current().ControlGrid[8][4], (PointF{960, 270})) << "nothing was derived";
        EXPECT_EQ(s->WorkGrid[8][8], (PointF{1000, 600}));
    }
}

TEST(CalcWarpTable, ArithmeticFaultsEndTheComputation)
{
    {
        // Two neighbouring points of row 5 on the same x.
        auto s = Channel(1920, 1080, 6);
        Move(*s, 1, 5, -120, 0);
        s->MeshX.at(0, 0) = 0x7777;
        EXPECT_THROW(CalcWarpTable(*s), WarpMathError);
        EXPECT_EQ(s->MeshX.at(0, 0), 0x7777) << "the fit fails before any entry is written";
    }
    {
        auto s = Channel(0, 0, 0);
        try {
            CalcWarpTable(*s);
            FAIL() << "a 0x0 output was accepted";
        } catch (const WarpMathError& e) {
            EXPECT_NE(std::string(e.what()).find("width"), std::string::npos) << e.what();
        }
    }
    {
        auto s = Channel(1920, 0, 6);
        EXPECT_THROW(CalcWarpTable(*s), WarpMathError);
    }
    {
        // All four corners on one point: the keystone denominator vanishes.
        auto s = Channel(1920, 1080, 0);
        for (PointF& p : s->current().CornerPos)
            p = {500, 500};
        EXPECT_THROW(CalcWarpTable(*s), WarpMathError);
    }
}

TEST(CalcWarpTable, CentreOf3x3MovedRight)
{
    // 1920 x 1088 puts the centre row on the 16-pixel raster (y = 544).
    auto s = Channel(1920, 1088, 1);
    Move(*s, 8, 8, 64, 0);
    CalcWarpTable(*s);
    const Grid<PointF>& w = s->WorkGrid;

    // Column 8 through x = 960, 1024, 960 at y = 0, 544, 1088 is the 0,1,0
    // arch scaled by 64: x(t) = 960 + 64/7 (9t + 3t^2 - 5t^3), t = row / 8.
    EXPECT_EQ(w[8][4], (PointF{1002, 272})); // 960 + 296/7 = 1002.29
    EXPECT_EQ(w[8][2], (PointF{982, 136}));  // 960 + 151/7 = 981.57
    // Row 8 is straight at y = 544; its derived x are linear up to the centre.
    EXPECT_EQ(w[4][8], (PointF{512, 544}));
    EXPECT_EQ(w[12][8], (PointF{1472, 544}));
    // Off both control lines: x halfway between columns 0 and 8, y between rows.
    EXPECT_EQ(w[4][4], (PointF{501, 272}));

    // At the moved centre the box shows the picture's centre, and at the
    // derived point (512, 544) the picture's lattice point (480, 544).
    EXPECT_EQ(s->MeshX.at(64, 34), Word(960 * 16));
    EXPECT_EQ(s->MeshY.at(64, 34), Word(544 * 16));
    EXPECT_EQ(s->MeshX.at(32, 34), Word(480 * 16));
    // The unmoved corners still map onto themselves.
    EXPECT_EQ(s->MeshX.at(0, 0), 0);
    EXPECT_EQ(s->MeshY.at(0, 0), 0);
    EXPECT_EQ(s->MeshX.at(120, 68), Word(1920 * 16));
    EXPECT_EQ(s->MeshY.at(120, 68), Word(1088 * 16));
}

// Distance of point p from the line through a and b.
double OffLine(PointF p, PointF a, PointF b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::abs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / std::hypot(dx, dy);
}

TEST(CalcWarpTable, KeystoneTakesTheLatticeCornersToTheMovedCorners)
{
    auto s = Channel(1920, 1080, 0);
    ChannelState& ch = s->current();
    // Top right down by 120, bottom right up by 360.
    ch.CornerOffset[1] = {0, 120};
    ch.CornerOffset[3] = {0, -360};
    RenewGrid(*s);
    CalcWarpTable(*s);
    const auto& w = s->WorkGrid;
    EXPECT_EQ(w[0][0], (PointF{0, 0}));
    EXPECT_EQ(w[16][0], (PointF{1920, 120}));
    EXPECT_EQ(w[0][16], (PointF{0, 1080}));
    EXPECT_EQ(w[16][16], (PointF{1920, 720}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ch.CornerPos[static_cast<std::size_t>(k)], w[k % 2 * 16][k / 2 * 16]) << k;

    // The lattice centre lies where the diagonals cross, and so must its image:
    // t (1920, 720) = (1920 (1 - u), 120 + 960 u) gives u = 5/14, t = 9/14,
    // that is (1234.29, 462.86), rounded to (1234, 463).
    EXPECT_EQ(w[8][8], (PointF{1234, 463}));

    // Straight lines stay straight: edges, a middle column, a diagonal.
    for (int k = 0; k <= 16; ++k) {
        EXPECT_LE(OffLine(w[k][0], w[0][0], w[16][0]), 1.0) << "top edge " << k;
        EXPECT_LE(OffLine(w[k][16], w[0][16], w[16][16]), 1.0) << "bottom edge " << k;
        EXPECT_LE(OffLine(w[16][k], w[16][0], w[16][16]), 1.0) << "right edge " << k;
        EXPECT_LE(OffLine(w[8][k], w[8][0], w[8][16]), 1.0) << "column 8, row " << k;
        EXPECT_LE(OffLine(w[k][k], w[0][0], w[16][16]), 1.0) << "diagonal " << k;
    }
    // The right half is squeezed: column 12 is no longer on its lattice line.
    EXPECT_NE(w[12][16].y, 1080.0f);
}

} // namespace
} // namespace zevir
