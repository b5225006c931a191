#include "render/FrameBuilder.h"

#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"

namespace zevir {

QString ResolutionProblem(const ChannelState& ch)
{
    if (ch.OutputWidth <= 0 || ch.OutputHeight <= 0)
        return QStringLiteral("No output resolution is known for this channel yet.");
    if (ch.OutputWidth > MaxPreviewExtent || ch.OutputHeight > MaxPreviewExtent)
        return QStringLiteral("The output resolution %1x%2 is too large to preview.")
            .arg(ch.OutputWidth)
            .arg(ch.OutputHeight);
    return {};
}

FrameBuilder::FrameBuilder() = default;
FrameBuilder::~FrameBuilder() = default;

ChannelFrame FrameBuilder::Build(const ToolState& state, int channel)
{
    ChannelFrame frame;
    if (channel < 0 || channel >= ChannelCount) {
        frame.problem = QStringLiteral("There is no channel %1.").arg(channel + 1);
        return frame;
    }
    frame.channel = channel;
    const ChannelState& ch = state.channels[static_cast<std::size_t>(channel)];
    frame.problem = ResolutionProblem(ch);
    if (!frame.problem.isEmpty()) {
        frame.state = &ch;
        return frame;
    }
    if (channel == state.CurrentChannel) {
        frame.state = &ch;
        frame.work = &state.WorkGrid;
        frame.meshX = &state.MeshX;
        frame.meshY = &state.MeshY;
        return frame;
    }

    auto& scratch = scratch_[static_cast<std::size_t>(channel)];
    if (!scratch)
        scratch = std::make_unique<ToolState>();
    scratch->CurrentChannel = channel;
    ChannelState& copy = scratch->channels[static_cast<std::size_t>(channel)];
    copy = ch;
    copy.UndoStore.clear(); // the history is not drawn
    frame.state = &copy;
    try {
        CalcWarpTable(*scratch);
    } catch (const WarpMathError& e) {
        frame.problem = QStringLiteral("The warp of this channel cannot be computed: %1")
                            .arg(QString::fromUtf8(e.what()));
        return frame;
    }
    frame.work = &scratch->WorkGrid;
    frame.meshX = &scratch->MeshX;
    frame.meshY = &scratch->MeshY;
    return frame;
}

} // namespace zevir
