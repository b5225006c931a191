// A damaged setting file can hold a negative output size; the tables then
// have no entry to sample, and the computation must not write outside them.
#include <gtest/gtest.h>

#include <memory>

#include "model/ToolState.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

TEST(CalcWarpTableLimits, NegativeOutputSizeSamplesNothing)
{
    const struct {
        int width;
        int height;
    } cases[] = {{1920, -100}, {-100, 1080}, {-4096, -4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto s = std::make_unique<ToolState>();
        SetGridMode(*s, GridMode::Grid17x17);
        SetOutputResolution(*s, c.width, c.height);
        s->current().GridOffset[8][8] = {40, -30};
        RenewGrid(*s);
        const MeshTable x = s->MeshX, y = s->MeshY;
        CalcWarpTable(*s);
        EXPECT_EQ(s->MeshX.words, x.words);
        EXPECT_EQ(s->MeshY.words, y.words);
    }
}

} // namespace
} // namespace zevir
