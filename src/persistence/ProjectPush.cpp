#include "persistence/ProjectPush.h"

#include <deque>
#include <memory>

#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"
#include "link/OperationRunner.h"
#include "persistence/ProjectPushOperation.h"
#include "uniformity/Uniformity.h"
#include "videowall/VideoWall.h"

namespace zevir {

bool ProjectPush::Apply(const Project& project, const std::string& name)
{
    ChannelRecords records;
    for (int ch = 0; ch < ChannelCount; ++ch)
        records[static_cast<std::size_t>(ch)] = project.channels[static_cast<std::size_t>(ch)].warp;
    if (!settings_.LoadRecords(records, name))
        return false;

    StoreProjectValues(project, ctx_.state);
    ctx_.ui().UpdataChannelData();
    // A zoom slider that moves in the refresh puts its axis's pan to 0; the
    // second pass finds the zooms in place and keeps the project's pans.
    StoreProjectValues(project, ctx_.state);
    ctx_.ui().UpdataChannelData();
    if (ctx_.state.connected())
        SendValues();
    return true;
}

bool ProjectPush::SendValues()
{
    const ToolState& s = ctx_.state;
    if (!s.connected() || ctx_.runner == nullptr)
        return false;
    std::deque<int> channels;
    for (int ch = 0; ch < ChannelCount; ++ch)
        if ((s.ActiveChannelMask & (1u << ch)) != 0)
            channels.push_back(ch);
    return ctx_.runner->Submit(std::make_unique<ProjectPushOperation>(
        ctx_, std::move(channels), [this](int ch, LineScript& into) { RecordChannel(ch, into); }));
}

void ProjectPush::RecordChannel(int ch, LineScript& into) const
{
    // The pages' senders act on the current channel of the context they are
    // given: here a copy whose current channel is `ch` and whose port records.
    // The tool's own CurrentChannel never changes.
    Context rec;
    rec.state = ctx_.state;
    rec.state.CurrentChannel = ch;
    rec.port.record(&into);
    const ChannelState& c = rec.state.current();

    BlendZones zones(rec);
    BlendGamma gamma(rec);
    ColourAdjust colour(rec);
    VideoWall wall(rec);
    Uniformity uniformity(rec);

    // The product's order: blend zones, gamma, offsets and colour, each group
    // with the gaps of its reset and none between groups; then the video wall.
    zones.SendEdges();
    zones.SendShifts();
    zones.SendCorners();
    // Gamma: each line carries its own pause.
    for (const GammaLine line : AllCodes<GammaLine>())
        gamma.SetEdgeBlendGamma(line, blend_values::Gamma[line].in(c));
    gamma.SendOffsets(BlendArea::Transition);
    gamma.SendOffsets(BlendArea::NonTransition);
    colour.SendGains();
    colour.SendOffsets();

    // Video wall: zoom before pan, since a zoom change starts its pan over.
    for (const Axis axis : AllCodes<Axis>())
        wall.SendZoomCoommamd(axis, wall_values::Zooms[axis].in(c));
    for (const Axis axis : AllCodes<Axis>())
        wall.SendPanCoommamd(axis, wall_values::Pans[axis].in(c));
    // Each overlap line waits for the one before, as the overlap reset does.
    for (const Side side : AllCodes<Side>()) {
        into.Barrier();
        wall.SendOverLapCoommamd(side, wall_values::OverLaps[side].in(c));
    }
    into.Barrier();

    // Uniformity: the box's live correction starts over from neutral; then
    // every point that is not neutral is written, then the enable flag.
    ChannelState& u = rec.state.current();
    uniformity.ResetUniformity();
    Uniformity::ClampCursor(u);
    const int lastColumn = Uniformity::LastColumn(u);
    const int lastRow = Uniformity::LastRow(u);
    for (int y = 0; y <= lastRow; ++y) {
        for (int x = 0; x <= lastColumn; ++x) {
            const auto i = static_cast<std::size_t>(y * UniRowStride + x);
            const int g = u.UniGain.at(i);
            const int o = u.UniOffset.at(i);
            if (g == Uniformity::UnityGain && o == 0)
                continue;
            u.UniCursorX = x;
            u.UniCursorY = y;
            uniformity.UpdateUniformity(g, o);
        }
    }
    uniformity.SetUniformityEnable(u.UniEnable);
}

bool ProjectPush::Running() const
{
    return ctx_.runner != nullptr && ctx_.runner->HasKind(BoxOperation::Kind::ProjectPush);
}

void ProjectPush::Stop()
{
    if (ctx_.runner != nullptr)
        ctx_.runner->StopAtBoundary(BoxOperation::Kind::ProjectPush);
}

} // namespace zevir
