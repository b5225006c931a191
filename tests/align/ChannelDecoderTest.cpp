// Decoding judged by the rig's truth: where the camera truly sees the
// centre of each stripe block, not where the tool's own model puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RigSession.h"
#include "align/ChannelDecoder.h"

namespace zevir {
namespace {

// A block of eight output pixels covers about four camera pixels across;
// the centre of the pixels decoded to it moves with the camera's pixel grid
// by up to a quarter of a camera pixel, alike over many neighbouring blocks
// (0.3 camera pixels RMS on this rig). Found from its edges, where a stripe
// and its inverse cross, it lies far closer; and the blocks at the output's
// edge, which have no block outside them, are found too.
TEST(ChannelDecoder, FindsEachBlockCentreWhereTheCameraSeesIt)
{
    rig::RigOptions options;
    options.seed = 3;
    rig::VirtualRig rig(options);
    const auto captures = test::CaptureAll(rig);
    double sum = 0;
    int blocks = 0;
    for (int c = 0; c < 4; ++c) {
        const auto& cap = captures[static_cast<std::size_t>(c)];
        const align::ChannelDecode decoded =
            align::DecodeChannel(align::PatternSet(cap.input), cap.frames, "CH");
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        double left = cap.output.width(), right = 0, top = cap.output.height(), bottom = 0;
        for (const align::BlockMatch& m : decoded.matches) {
            // The channel shows its input on the identity tables at the
            // same resolution: input pixel (x, y) is output pixel (x, y).
            const auto truth =
                rig.ScreenToCamera(rig.ProjectorToScreen(c, QPointF(m.input.x, m.input.y)));
            ASSERT_TRUE(truth);
            const double d = std::hypot(truth->x() - m.camera.x, truth->y() - m.camera.y);
            EXPECT_LT(d, 0.75) << "CH " << c + 1 << " block at " << m.input.x << "," << m.input.y;
            sum += d * d;
            ++blocks;
            left = std::min(left, m.input.x);
            right = std::max(right, m.input.x);
            top = std::min(top, m.input.y);
            bottom = std::max(bottom, m.input.y);
        }
        // The whole output is on the screen: blocks 0 and 79 across, 0 and
        // 44 down, whose centres are 3.5 pixels inside the output's edge.
        EXPECT_EQ(left, 3.5) << "CH " << c + 1;
        EXPECT_EQ(right, 635.5) << "CH " << c + 1;
        EXPECT_EQ(top, 3.5) << "CH " << c + 1;
        EXPECT_EQ(bottom, 355.5) << "CH " << c + 1;
    }
    EXPECT_LT(std::sqrt(sum / blocks), 0.2);
}

} // namespace
} // namespace zevir
