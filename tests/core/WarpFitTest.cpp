#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "model/ToolState.h"
#include "warp/GridModes.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpFit.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

struct Position {
    double x, y;
};

// A warp no grid produced: a mild keystone, a barrel distortion around the
// centre and a vertical bow across the width, from output pixel to picture
// position.
Position LensWarp(double x, double y)
{
    const double den = 1.0 + 2.0e-5 * x - 1.0e-5 * y;
    const double px = (1.02 * x + 0.01 * y + 6.0) / den;
    const double py = (0.005 * x + 1.01 * y - 4.0) / den;
    const double u = (px - 960.0) / 1000.0, v = (py - 540.0) / 1000.0;
    const double k = 1.0 + 0.035 * (u * u + v * v);
    const double bow = 9.0 * (1.0 - std::pow((x - 960.0) / 960.0, 2.0));
    return {960.0 + 1000.0 * u * k, 540.0 + 1000.0 * v * k + bow};
}

template <typename Warp> WarpMap DenseMap(Warp warp)
{
    WarpMap map = WarpMap::AtOutputPixels(Width, Height);
    for (int j = 0; j < Height; ++j) {
        for (int i = 0; i < Width; ++i) {
            const Position p = warp(i, j);
            map.Set(i, j, static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
    return map;
}

// One sample per table entry: sample (i, j) at output pixel (16 i, 16 j).
WarpMap RasterMap(int columns, int rows)
{
    WarpMap map;
    map.columns = columns;
    map.rows = rows;
    map.spacingX = map.spacingY = 16.0;
    map.x.resize(static_cast<std::size_t>(columns * rows));
    map.y.resize(map.x.size());
    return map;
}

std::unique_ptr<ToolState> Channel(int mode)
{
    auto state = std::make_unique<ToolState>();
    SetGridMode(*state, GridModeFrom(mode));
    SetOutputResolution(*state, Width, Height);
    return state;
}

// The tables of a channel read back as a map: what the box would show.
WarpMap MapOfTables(const ToolState& s)
{
    const ChannelState& ch = s.current();
    WarpMap map = RasterMap(ch.LastMeshCol + 1, ch.LastMeshRow + 1);
    for (int i = 0; i < map.columns; ++i)
        for (int j = 0; j < map.rows; ++j)
            map.Set(i, j, DecodeMeshWord(s.MeshX.at(i, j)) / 16.0f,
                    DecodeMeshWord(s.MeshY.at(i, j)) / 16.0f);
    return map;
}

WarpFitResult Fit(const WarpMap& map, GridMode mode)
{
    WarpFitOptions options;
    options.mode = mode;
    return FitWarp(map, Width, Height, options);
}

TEST(WarpFit, SmoothLensMapIsFollowedIn17x17)
{
    const WarpFitResult fit = Fit(DenseMap(LensWarp), GridMode::Grid17x17);
    ASSERT_TRUE(fit.computed);
    // Every entry of the 1920 x 1080 tables lies within the map or at most
    // 16 pixels past it (column 120 at x = 1920, row 68 at y = 1088).
    EXPECT_EQ(fit.residual.points, 121 * 69);
    EXPECT_LE(fit.residual.max, 1.0);
    // The keystone rounds every work grid point to a whole pixel; that
    // rounding alone leaves about a quarter pixel per coordinate between the
    // grid lines, about 0.35 pixels as a distance, whatever the points.
    EXPECT_LE(fit.residual.rms, 0.38);
    for (const Offset& o : fit.cornerOffset)
        EXPECT_EQ(o, Offset{});
}

// Known control points, grid point by grid point: a pincushion that keeps
// every point of the top row and the left column at or right of, and at or
// below, the picture's edge.
Offset KnownOffset(int c, int r)
{
    const int dc = c - 8, dr = r - 8;
    return {dc * (64 - dr * dr) / 20 + (c == 0 ? 7 : 0),
            dr * (64 - dc * dc) / 24 + (r == 0 ? 6 : 0)};
}

TEST(WarpFit, MapOfKnownPointsGivesThosePointsBack)
{
    for (int mode : {6, 5, 4, 1}) {
        SCOPED_TRACE(GridModeCaption(mode));
        auto known = Channel(mode);
        for (int c = 0; c < GridSize; ++c)
            for (int r = 0; r < GridSize; ++r)
                if (IsControlPoint(mode, c, r))
                    known->current().GridOffset[c][r] = KnownOffset(c, r);
        RenewGrid(*known);
        CalcWarpTable(*known);

        const WarpFitResult fit = Fit(MapOfTables(*known), GridModeFrom(mode));
        ASSERT_TRUE(fit.computed);
        for (int c = 0; c < GridSize; ++c) {
            for (int r = 0; r < GridSize; ++r) {
                if (IsControlPoint(mode, c, r)) {
                    EXPECT_EQ(fit.gridOffset[c][r], KnownOffset(c, r)) << c << "," << r;
                }
            }
        }
        EXPECT_EQ(fit.residual.max, 0.0);
    }
}

TEST(WarpFit, MapOfKnownCornersGivesThoseCornersBackIn2x2)
{
    const Offset corners[CornerCount] = {{24, 16}, {-30, 12}, {10, -20}, {-16, -8}};
    auto known = Channel(0);
    for (int i = 0; i < CornerCount; ++i)
        known->current().CornerOffset[i] = corners[i];
    RenewGrid(*known);
    CalcWarpTable(*known);

    const WarpFitResult fit = Fit(MapOfTables(*known), GridMode::Grid2x2);
    ASSERT_TRUE(fit.computed);
    for (int i = 0; i < CornerCount; ++i)
        EXPECT_EQ(fit.cornerOffset[i], corners[i]) << i;
    EXPECT_EQ(fit.gridOffset[8][8], Offset{});
    EXPECT_EQ(fit.residual.max, 0.0);
}

TEST(WarpFit, ReportedResidualIsTheOneOfTheTablesTheFitGives)
{
    // The lens warp given at the raster points only, so that the map the fit
    // reads there is the formula itself.
    WarpMap map = RasterMap(121, 69);
    for (int i = 0; i < map.columns; ++i) {
        for (int j = 0; j < map.rows; ++j) {
            const Position p = LensWarp(16.0 * i, 16.0 * j);
            map.Set(i, j, static_cast<float>(p.x), static_cast<float>(p.y));
        }
    }
    const WarpFitResult fit = Fit(map, GridMode::Grid9x5);
    ASSERT_TRUE(fit.computed);

    // Into another channel of a fresh state, as a caller puts it there.
    auto state = std::make_unique<ToolState>();
    state->CurrentChannel = 2;
    ApplyWarpFit(*state, fit);
    EXPECT_EQ(state->current().GridMode, 4);
    CalcWarpTable(*state);

    double sum = 0.0, worst = -1.0;
    int worstX = -1, worstY = -1, count = 0;
    for (int i = 0; i <= 120; ++i) {
        for (int j = 0; j <= 68; ++j) {
            const Position p = LensWarp(16.0 * i, 16.0 * j);
            const double dx =
                DecodeMeshWord(state->MeshX.at(i, j)) / 16.0 - static_cast<float>(p.x);
            const double dy =
                DecodeMeshWord(state->MeshY.at(i, j)) / 16.0 - static_cast<float>(p.y);
            const double d2 = dx * dx + dy * dy;
            sum += d2;
            ++count;
            if (std::sqrt(d2) > worst) {
                worst = std::sqrt(d2);
                worstX = 16 * i;
                worstY = 16 * j;
            }
        }
    }
    EXPECT_EQ(fit.residual.points, count);
    EXPECT_NEAR(fit.residual.rms, std::sqrt(sum / count), 1e-9);
    EXPECT_NEAR(fit.residual.max, worst, 1e-9);
    EXPECT_EQ(fit.residual.maxAtX, worstX);
    EXPECT_EQ(fit.residual.maxAtY, worstY);
    // The measurement offered to callers agrees as well.
    const WarpResidual measured = MeasureWarpResidual(*state, map);
    EXPECT_NEAR(measured.rms, fit.residual.rms, 1e-9);
    EXPECT_NEAR(measured.max, fit.residual.max, 1e-9);
}

// A fold: the right half of the output shows the left half of the picture
// again, mirrored. A tear: the right half jumps 300 pixels down.
Position FoldedWarp(double x, double y)
{
    return {x < 960.0 ? x : 1920.0 - x, y};
}
Position TornWarp(double x, double y)
{
    return {x, x < 960.0 ? y : y + 300.0};
}

TEST(WarpFit, FoldOrTearIsFittedAsWellAsItGoesAndSaysSo)
{
    for (auto warp : {FoldedWarp, TornWarp}) {
        WarpMap map = RasterMap(121, 69);
        for (int i = 0; i < map.columns; ++i) {
            for (int j = 0; j < map.rows; ++j) {
                const Position p = warp(16.0 * i, 16.0 * j);
                map.Set(i, j, static_cast<float>(p.x), static_cast<float>(p.y));
            }
        }
        for (GridMode mode : {GridMode::Grid17x17, GridMode::Grid5x5}) {
            const WarpFitResult fit = Fit(map, mode);
            ASSERT_TRUE(fit.computed);
            EXPECT_TRUE(std::isfinite(fit.residual.rms));
            EXPECT_GT(fit.residual.max, 20.0);
            EXPECT_LT(fit.residual.rms, 1e4);
        }
    }
}

TEST(WarpFit, OnlyTheValidPartOfAMapCounts)
{
    // The lens warp, with the right quarter of the output marked unknown and
    // filled with nonsense that must not pull the fit.
    WarpMap map = DenseMap(LensWarp);
    for (int j = 0; j < Height; ++j)
        for (int i = 1440; i < Width; ++i)
            map.Set(i, j, -5000.0f, 9000.0f, false);
    const WarpFitResult fit = Fit(map, GridMode::Grid17x17);
    ASSERT_TRUE(fit.computed);
    // Mesh columns 0..89 reach x = 1424, the last one read from valid samples only.
    EXPECT_EQ(fit.residual.points, 90 * 69);
    EXPECT_LE(fit.residual.max, 1.0);
    EXPECT_LT(fit.residual.maxAtX, 1440);
}

TEST(WarpFit, WeightsPullTheFitTowardsTheHeavierEntries)
{
    // A tear of 12 pixels down at x = 960 that no grid can follow: the fit
    // splits the miss between the two sides unless one side weighs less.
    WarpMap map = RasterMap(121, 69);
    WarpMap leftOnly = map;
    leftOnly.valid.assign(map.x.size(), 0);
    for (int i = 0; i < map.columns; ++i)
        for (int j = 0; j < map.rows; ++j) {
            const double x = 16.0 * i, y = 16.0 * j;
            const float torn = static_cast<float>(x < 960.0 ? y : y + 12.0);
            map.Set(i, j, static_cast<float>(x), torn);
            leftOnly.Set(i, j, static_cast<float>(x), torn, x < 960.0);
        }
    auto leftMax = [&](const WarpMap& fitted) {
        const WarpFitResult fit = Fit(fitted, GridMode::Grid17x17);
        EXPECT_TRUE(fit.computed);
        auto state = std::make_unique<ToolState>();
        ApplyWarpFit(*state, fit);
        CalcWarpTable(*state);
        return MeasureWarpResidual(*state, leftOnly).max;
    };
    const double even = leftMax(map);
    WarpMap light = map;
    light.weight.assign(map.x.size(), 1.0f);
    for (int i = 60; i < map.columns; ++i)
        for (int j = 0; j < map.rows; ++j)
            light.weight[light.Index(i, j)] = 0.01f;
    const double leaning = leftMax(light);
    // Evenly weighted, the left side carries a good part of the tear; with
    // the right side light, it is met almost as if the tear were not there.
    EXPECT_GT(even, 3.0);
    EXPECT_LT(leaning, 0.5 * even);
}

TEST(WarpFit, RefusesWhatTheTablesCannotHold)
{
    const WarpMap map = RasterMap(121, 69);
    EXPECT_THROW(FitWarp(map, 2000, 1080), std::invalid_argument);
    EXPECT_THROW(FitWarp(map, 1920, 0), std::invalid_argument);
    WarpMap torn = map;
    torn.y.pop_back();
    EXPECT_THROW(FitWarp(torn, 1920, 1080), std::invalid_argument);
}

TEST(WarpFit, MapWithNothingValidOrAGridWithNoRoomSaySo)
{
    // No valid sample: the points stay on the lattice and nothing is compared.
    WarpMap blank = RasterMap(121, 69);
    blank.valid.assign(blank.x.size(), 0);
    const WarpFitResult none = Fit(blank, GridMode::Grid17x17);
    EXPECT_TRUE(none.computed);
    EXPECT_EQ(none.residual.points, 0);
    EXPECT_EQ(none.gridOffset[5][5], Offset{});

    // An output of 8 x 8 pixels puts neighbouring lattice lines on one
    // another, which no computation accepts.
    const WarpFitResult cramped = FitWarp(RasterMap(2, 2), 8, 8);
    EXPECT_FALSE(cramped.computed);
    EXPECT_EQ(cramped.residual.points, 0);
}

TEST(WarpMap, ReadsWeightsAsPositionsAndRefusesAWeightArrayOfAnotherSize)
{
    WarpMap map = RasterMap(2, 2);
    map.weight = {1.0f, 3.0f, 0.0f, -2.0f};
    double px = 0, py = 0, pw = 0;
    ASSERT_TRUE(map.At(8.0, 0.0, px, py, pw));
    EXPECT_DOUBLE_EQ(pw, 2.0);
    // A negative weight reads as none.
    ASSERT_TRUE(map.At(8.0, 16.0, px, py, pw));
    EXPECT_DOUBLE_EQ(pw, 0.0);
    ASSERT_TRUE(map.At(0.0, 8.0, px, py, pw));
    EXPECT_DOUBLE_EQ(pw, 0.5);
    map.weight.pop_back();
    EXPECT_FALSE(map.WellFormed());
}

TEST(WarpMap, ReadsBilinearlyAndExtendsToTheNextMeshEntry)
{
    // 3 x 2 samples, 10 pixels apart from (100, 50); x holds 2 * column
    // index + 100 * row index, y the same plus 1. The extension reaches 16
    // pixels (1.6 spacings) past the outer samples.
    WarpMap map;
    map.columns = 3;
    map.rows = 2;
    map.originX = 100.0;
    map.originY = 50.0;
    map.spacingX = map.spacingY = 10.0;
    map.x.resize(6);
    map.y.resize(6);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            map.Set(i, j, 2.0f * i + 100.0f * j, 2.0f * i + 100.0f * j + 1.0f);

    struct Case {
        double ox, oy;
        bool known;
        double px;
    };
    const Case cases[] = {
        {100.0, 50.0, true, 0.0}, {120.0, 60.0, true, 104.0}, {105.0, 55.0, true, 51.0},
        {90.0, 50.0, true, -2.0}, {130.0, 70.0, true, 206.0}, {84.0, 50.0, true, -3.2},
        {83.9, 50.0, false, 0.0}, {100.0, 76.5, false, 0.0},
    };
    for (const Case& c : cases) {
        double px = 0.0, py = 0.0;
        ASSERT_EQ(map.At(c.ox, c.oy, px, py), c.known) << c.ox << "," << c.oy;
        if (c.known) {
            EXPECT_DOUBLE_EQ(px, c.px);
            EXPECT_DOUBLE_EQ(py, c.px + 1.0);
        }
    }
    // An invalid sample makes every cell around it unknown, but not the
    // valid samples next to it nor the cell sides that end there: a map
    // masked to a band keeps its last row and column of samples.
    map.Set(1, 0, 0.0f, 0.0f, false);
    double px = 0.0, py = 0.0;
    EXPECT_FALSE(map.At(105.0, 55.0, px, py));
    EXPECT_FALSE(map.At(125.0, 55.0, px, py));
    EXPECT_FALSE(map.At(110.0, 50.0, px, py));
    const Case stillKnown[] = {
        {100.0, 50.0, true, 0.0},   {100.0, 55.0, true, 50.0}, {110.0, 60.0, true, 102.0},
        {105.0, 60.0, true, 101.0}, {120.0, 50.0, true, 4.0},
    };
    for (const Case& c : stillKnown) {
        ASSERT_TRUE(map.At(c.ox, c.oy, px, py)) << c.ox << "," << c.oy;
        EXPECT_DOUBLE_EQ(px, c.px);
        EXPECT_DOUBLE_EQ(py, c.px + 1.0);
    }
}

} // namespace
} // namespace zevir
