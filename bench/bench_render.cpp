// The output picture of one 1920 x 1080 channel from its mesh tables, the way
// the preview and the command line draw it, beside the plain per-pixel
// version of the same definition.
#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>

#include "core/ToolState.h"
#include "render/InputPicture.h"
#include "render/MeshRenderer.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace {

using namespace zevir;

// A 5x5 warp with moved points and a keystone, as after some editing.
std::unique_ptr<ToolState> WarpedChannel()
{
    auto state = std::make_unique<ToolState>();
    SetGridMode(*state, 3);
    SetOutputResolution(*state, 1920, 1080);
    ChannelState& ch = state->current();
    for (int c = 0; c < GridSize; c += 4)
        for (int r = 0; r < GridSize; r += 4)
            ch.GridOffset[c][r] = {(c - 8) * (8 - (r - 8) * (r - 8) / 8), (r - 8) * 3};
    ch.CornerOffset[0] = {40, 24};
    ch.CornerOffset[3] = {-36, -20};
    RenewGrid(*state);
    CalcWarpTable(*state);
    return state;
}

template <QImage (*Render)(const MeshTable&, const MeshTable&, const QImage&)>
void RenderWith(benchmark::State& bench)
{
    auto state = WarpedChannel();
    const QImage input = InputPicture::GridPattern(QSize(1920, 1080));
    for (auto _ : bench) {
        QImage out = Render(state->MeshX, state->MeshY, input);
        benchmark::DoNotOptimize(out.constBits());
    }
    bench.SetItemsProcessed(bench.iterations() * 1920 * 1080);
}

void BM_RenderChannel(benchmark::State& bench)
{
    RenderWith<RenderWarpedPicture>(bench);
}

void BM_RenderChannelPerPixel(benchmark::State& bench)
{
    RenderWith<RenderWarpedPicturePerPixel>(bench);
}

BENCHMARK(BM_RenderChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChannelPerPixel)->Unit(benchmark::kMillisecond);

} // namespace
