// CalcWarpTable at 1920 x 1080 in every grid mode, with a grid whose control
// points and corners are moved, as after a few edits.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/ToolState.h"
#include "warp/GridModes.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace {

using namespace zevir;

std::unique_ptr<ToolState> EditedChannel(int mode)
{
    auto state = std::make_unique<ToolState>();
    SetGridMode(*state, GridModeFrom(mode));
    SetOutputResolution(*state, 1920, 1080);
    ChannelState& ch = state->current();
    // A gentle pincushion on every control point, smaller towards the edges.
    for (int c = 0; c < GridSize; ++c) {
        for (int r = 0; r < GridSize; ++r) {
            if (!IsControlPoint(mode, c, r))
                continue;
            const int dc = c - 8, dr = r - 8;
            ch.GridOffset[c][r] = {dc * (64 - dr * dr) / 16, dr * (64 - dc * dc) / 16};
        }
    }
    ch.CornerOffset[0] = {24, 16};
    ch.CornerOffset[3] = {-30, -12};
    RenewGrid(*state);
    return state;
}

void BM_CalcWarpTable(benchmark::State& bench)
{
    const int mode = static_cast<int>(bench.range(0));
    auto state = EditedChannel(mode);
    const Grid<PointF> start = state->current().ControlGrid;
    for (auto _ : bench) {
        CalcWarpTable(*state);
        benchmark::DoNotOptimize(state->MeshX.words.data());
        benchmark::DoNotOptimize(state->MeshY.words.data());
        benchmark::ClobberMemory();
    }
    // Derived points are rewritten by every call; the control points must not move.
    if (state->current().ControlGrid[0][0] != start[0][0])
        bench.SkipWithError("control point moved");
    bench.SetLabel(GridModeCaption(mode));
}

BENCHMARK(BM_CalcWarpTable)->DenseRange(0, GridModeCount - 1)->Unit(benchmark::kMicrosecond);

} // namespace
