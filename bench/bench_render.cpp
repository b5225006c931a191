// The output picture of one 1920 x 1080 channel from its mesh tables, the way
// the preview and the command line draw it, beside the plain per-pixel
// version of the same definition; and one step of a drag in the preview.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>

#include "model/NullView.h"
#include "tool/Tool.h"
#include "model/ToolState.h"
#include "render/FrameBuilder.h"
#include "render/InputPicture.h"
#include "render/MeshRenderer.h"
#include "render/Overlays.h"
#include "sim/SimulatorBackend.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace {

using namespace zevir;

// A 5x5 warp with moved points and a keystone, as after some editing.
std::unique_ptr<ToolState> WarpedChannel()
{
    auto state = std::make_unique<ToolState>();
    SetGridMode(*state, GridMode::Grid5x5);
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

// One step of a mouse drag without a box: the point moves (limits, undo
// record, new tables), the channel is drawn again and shown at 960 x 540
// with its overlays, as the preview window does it.
void BM_DragStep(benchmark::State& bench)
{
    NullView view;
    Tool tool(std::make_unique<SimulatorBackend>());
    tool.SetView(&view);
    ToolState& state = tool.state();
    SetGridMode(state, GridMode::Grid2x2);
    SetOutputResolution(state, 1920, 1080);
    tool.warpEditor().SelectMode(GridMode::Grid5x5);
    tool.warpEditor().SelectNearestPoint(960, 540);
    FrameBuilder frames;
    InputPicture input;
    QImage screen(960, 540, QImage::Format_RGB32);
    const QTransform toScreen = QTransform::fromScale(0.5, 0.5);
    int step = 0;
    for (auto _ : bench) {
        const double x = 960 + 40 * ((step % 16) - 8), y = 540 + 10 * ((step % 8) - 4);
        ++step;
        tool.warpEditor().DragPointTo(x, y, step == 1);
        const ChannelFrame frame = frames.Build(state, state.CurrentChannel);
        const QImage picture =
            RenderWarpedPicture(*frame.meshX, *frame.meshY, input.At(frame.size()));
        QPainter p(&screen);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(toScreen);
        p.drawImage(QPointF(0, 0), picture);
        p.resetTransform();
        PaintOverlays(p, frame, overlay::All, toScreen);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}

BENCHMARK(BM_RenderChannel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderChannelPerPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

} // namespace
