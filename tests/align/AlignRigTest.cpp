// Alignment on the virtual rig, judged by the rig's own geometry: where each
// output pixel truly lands on the screen, never the tool's decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "RigSession.h"
#include "RigTruth.h"
#include "align/ChannelDecoder.h"
#include "align/ProjectorModel.h"
#include "align/ScreenCorners.h"
#include "model/ToolState.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

using test::Seam;

using rig::Arrangement;

struct RigCase {
    Arrangement arrangement;
    std::uint32_t seed;
    GridMode mode = GridMode::Grid17x17;
};

struct Outcome {
    std::string error;
    std::array<test::ContentError, 4> content{};
    std::array<cv::Rect2d, 4> rects{};
    std::vector<Seam> seams;
};

// Aligns the rig of `rigCase` from its captures and measures the result
// against the rig's geometry. Kept per case: capturing is the slow part.
const Outcome& Measure(const RigCase& rigCase)
{
    static std::map<std::tuple<int, std::uint32_t, int>, Outcome> done;
    const auto key = std::make_tuple(static_cast<int>(rigCase.arrangement), rigCase.seed,
                                     static_cast<int>(rigCase.mode));
    if (const auto it = done.find(key); it != done.end())
        return it->second;
    Outcome& out = done[key];
    rig::RigOptions options;
    options.arrangement = rigCase.arrangement;
    options.seed = rigCase.seed;
    rig::VirtualRig rig(options);
    const auto captures = test::CaptureAll(rig);
    align::AlignOptions alignOptions;
    alignOptions.corners = test::TrueCorners(rig);
    alignOptions.mode = rigCase.mode;
    const align::AlignResult result = align::SolveAlignment(captures, alignOptions);
    if (!result.ok()) {
        out.error = result.error;
        return out;
    }
    ToolState state;
    for (int c = 0; c < 4; ++c) {
        state.CurrentChannel = c;
        SetOutputResolution(state, options.output.width(), options.output.height());
    }
    align::ApplyAlignment(state, result);
    std::array<MeshTable, 4> tx, ty;
    for (std::size_t c = 0; c < 4; ++c) {
        state.CurrentChannel = static_cast<int>(c);
        CalcWarpTable(state);
        tx[c] = state.MeshX;
        ty[c] = state.MeshY;
        out.rects[c] = result.channels[c].content;
        out.content[c] = test::MeasureContent(rig, static_cast<int>(c), tx[c], ty[c], out.rects[c]);
    }

    out.seams = test::MeasureSeams(rig, tx, ty, out.rects);
    return out;
}

class AlignOnRig : public ::testing::TestWithParam<RigCase> {};

// Every output pixel that shows content, those at the content's edge
// included, lands where its content rectangle puts the content it shows:
// within half an output pixel RMS and 1.5 pixels at worst. Neighbours put the
// same content within half a pixel of each other on average and one pixel at
// worst. (The box's grid points are whole pixels, so each channel carries up
// to half a pixel of rounding of its own; each channel's target leans
// half-way towards where the neighbour fitted before it really shows the
// shared content, so that the two roundings do not add up across the seam.)
TEST_P(AlignOnRig, ContentAndSeamsLandWithinTheLimits)
{
    const Outcome& o = Measure(GetParam());
    ASSERT_TRUE(o.error.empty()) << o.error;
    for (int c = 0; c < 4; ++c) {
        const auto& e = o.content[static_cast<std::size_t>(c)];
        const cv::Rect2d& r = o.rects[static_cast<std::size_t>(c)];
        EXPECT_GE(r.x, 0.0);
        EXPECT_GE(r.y, 0.0);
        EXPECT_LE(r.x + r.width, 1.0);
        EXPECT_LE(r.y + r.height, 1.0);
        EXPECT_GT(e.pixels, 5000) << "CH " << c + 1;
        EXPECT_LE(e.rms, 0.5) << "CH " << c + 1;
        EXPECT_LE(e.max, 1.5) << "CH " << c + 1;
    }
    EXPECT_EQ(o.seams.size(), GetParam().arrangement == Arrangement::Row1x4 ? 3u : 4u);
    for (const Seam& s : o.seams) {
        EXPECT_GT(s.samples, 20) << "CH " << s.a + 1 << " and CH " << s.b + 1;
        EXPECT_LE(s.mean, 0.5) << "CH " << s.a + 1 << " and CH " << s.b + 1;
        EXPECT_LE(s.max, 1.0) << "CH " << s.a + 1 << " and CH " << s.b + 1;
    }
}

// A grid with fewer control points than lattice points cannot follow the
// lens between its control lines; the fits to the raster entries bring a
// 5x5 grid within one and a half pixels all the same.
TEST(AlignOnRigWithFewerPoints, AFiveByFiveGridComesWithinAPixelAndAHalf)
{
    const Outcome& o = Measure({Arrangement::Row1x4, 3, GridMode::Grid5x5});
    ASSERT_TRUE(o.error.empty()) << o.error;
    for (int c = 0; c < 4; ++c) {
        const auto& e = o.content[static_cast<std::size_t>(c)];
        EXPECT_GT(e.pixels, 5000) << "CH " << c + 1;
        EXPECT_LE(e.max, 1.5) << "CH " << c + 1;
    }
    for (const Seam& s : o.seams)
        EXPECT_LE(s.max, 2.0) << "CH " << s.a + 1 << " and CH " << s.b + 1;
}

std::string RigName(const ::testing::TestParamInfo<RigCase>& info)
{
    return std::string(info.param.arrangement == Arrangement::Row1x4 ? "Row1x4" : "Block2x2") +
           "Seed" + std::to_string(info.param.seed);
}

// Seed 7's 2x2 rig overlaps CH 2 and CH 4 by about 15 content pixels, less
// than one raster cell: its seam is measured in the cells that straddle the
// content's edge. Seed 2's projectors are pitched apart by a sixth of the
// screen's height: still one row. The others put a content edge or corner
// where a warp fitted to the raster entries alone missed by 2 to 4.6 pixels
// (1x4 seeds 4, 12 and 14, 2x2 seeds 8 and 12, where such a fit folded the
// grid at CH 3's top left corner), or where the centres of the blocks'
// camera pixels misled the projector model (1x4 seed 23: CH 4 1.5 pixels off
// at a corner, CH 3 and CH 4 1.1 pixels apart).
INSTANTIATE_TEST_SUITE_P(
    Seeds, AlignOnRig,
    ::testing::Values(RigCase{Arrangement::Row1x4, 2}, RigCase{Arrangement::Row1x4, 3},
                      RigCase{Arrangement::Row1x4, 4}, RigCase{Arrangement::Row1x4, 5},
                      RigCase{Arrangement::Row1x4, 12}, RigCase{Arrangement::Row1x4, 14},
                      RigCase{Arrangement::Row1x4, 15}, RigCase{Arrangement::Row1x4, 17},
                      RigCase{Arrangement::Row1x4, 23}, RigCase{Arrangement::Block2x2, 7},
                      RigCase{Arrangement::Block2x2, 8}, RigCase{Arrangement::Block2x2, 12},
                      RigCase{Arrangement::Block2x2, 13}, RigCase{Arrangement::Block2x2, 29}),
    RigName);

} // namespace
} // namespace zevir
