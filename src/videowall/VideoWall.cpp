#include "videowall/VideoWall.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace zevir {

namespace {

constexpr std::array<std::string_view, 4> OverLapMnemonics{
    proto::mn::OverLapLeft, proto::mn::OverLapRight, proto::mn::OverLapTop,
    proto::mn::OverLapBottom};

std::int32_t* OverLapField(ChannelState& ch, int side)
{
    switch (side) {
    case wall_side::Left:
        return &ch.OverLapLeft;
    case wall_side::Right:
        return &ch.OverLapRight;
    case wall_side::Top:
        return &ch.OverLapTop;
    case wall_side::Bottom:
        return &ch.OverLapBottom;
    default:
        return nullptr;
    }
}

} // namespace

int VideoWall::StoreZoom(int axis, int position)
{
    ChannelState& ch = ctx_.state.current();
    const int zoom = std::clamp(position, 0, MaxZoom);
    if (axis == wall_axis::Horizontal) {
        ch.HZoom = zoom;
        ch.HPan = 0;
    } else {
        ch.VZoom = zoom;
        ch.VPan = 0;
    }
    return zoom;
}

int VideoWall::StorePan(int axis, int position)
{
    ChannelState& ch = ctx_.state.current();
    const int pan = std::clamp(position, 0, MaxZoom);
    (axis == wall_axis::Horizontal ? ch.HPan : ch.VPan) = pan;
    return pan;
}

int VideoWall::StoreOverLap(int side, int position)
{
    std::int32_t* field = OverLapField(ctx_.state.current(), side);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, -MaxOverLap, MaxOverLap);
    return *field;
}

int VideoWall::Zoom(int axis) const
{
    const ChannelState& ch = ctx_.state.current();
    return axis == wall_axis::Horizontal ? ch.HZoom : ch.VZoom;
}

int VideoWall::Pan(int axis) const
{
    const ChannelState& ch = ctx_.state.current();
    return axis == wall_axis::Horizontal ? ch.HPan : ch.VPan;
}

int VideoWall::OverLap(int side) const
{
    const std::int32_t* field = OverLapField(ctx_.state.current(), side);
    return field != nullptr ? *field : 0;
}

void VideoWall::SendZoomCoommamd(int axis, int value)
{
    ctx_.SendTextCommand(axis == wall_axis::Horizontal ? proto::mn::HZoom : proto::mn::VZoom, value,
                         Context::Ack::None);
}

void VideoWall::SendPanCoommamd(int axis, int value)
{
    ctx_.SendTextCommand(axis == wall_axis::Horizontal ? proto::mn::HPan : proto::mn::VPan, value,
                         Context::Ack::None);
}

void VideoWall::SendOverLapCoommamd(int side, int value)
{
    if (side < wall_side::Left || side > wall_side::Bottom)
        return;
    ctx_.SendTextCommand(OverLapMnemonics[static_cast<std::size_t>(side)], value,
                         Context::Ack::Awaited);
}

void VideoWall::SendOverLapAndWait(int channel, int side, int pauseMs)
{
    // Shared with the handler: a wait that outlives this call (it cannot, but
    // the handler is kept by the runner) finds the flag still there.
    auto ended = std::make_shared<bool>(false);
    const bool sent =
        ctx_.SendTextCommand(OverLapMnemonics[static_cast<std::size_t>(side)], 0,
                             Context::Ack::Awaited, channel, [ended](bool) { *ended = true; });
    if (!sent)
        return;
    while (!*ended && ctx_.state.connected()) {
        ctx_.Pause(pauseMs);
        // Lets the reader hand over the acknowledgement (and the operator act).
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void VideoWall::ResetOverLap()
{
    if (resetRunning_)
        return;
    resetRunning_ = true;
    // The channel is fixed for the whole reset: a channel switch while it
    // waits must not send the remaining lines to another channel.
    const int channel = ctx_.state.CurrentChannel & 3;
    ChannelState& ch = ctx_.state.channels.at(static_cast<std::size_t>(channel));
    for (int side = wall_side::Left; side <= wall_side::Bottom; ++side)
        *OverLapField(ch, side) = 0;
    for (int side = wall_side::Left; side <= wall_side::Bottom; ++side)
        SendOverLapAndWait(channel, side,
                           side == wall_side::Left ? FirstAckPauseMs : AckPauseMs);
    resetRunning_ = false;
}

void VideoWall::VideoWallTabShown()
{
    cursor_.EnablePattern(0);
    cursor_.ShowCursor(0);
    zones_.SetEdgeBlendMarker(0);
}

} // namespace zevir
