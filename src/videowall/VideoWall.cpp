#include "videowall/VideoWall.h"

#include <algorithm>
#include <memory>

#include "link/OperationRunner.h"

namespace zevir {

using namespace wall_values;

int VideoWall::StoreZoom(Axis axis, int position)
{
    ChannelState& ch = ctx_.state.current();
    const int zoom = Zooms[axis].in(ch) = Zooms[axis].clamp(position);
    Pans[axis].in(ch) = 0;
    return zoom;
}

int VideoWall::StorePan(Axis axis, int position)
{
    return Pans[axis].in(ctx_.state.current()) = Pans[axis].clamp(position);
}

int VideoWall::StoreOverLap(Side side, int position)
{
    return OverLaps[side].in(ctx_.state.current()) = OverLaps[side].clamp(position);
}

int VideoWall::Zoom(Axis axis) const
{
    return Zooms[axis].in(ctx_.state.current());
}

int VideoWall::Pan(Axis axis) const
{
    return Pans[axis].in(ctx_.state.current());
}

int VideoWall::OverLap(Side side) const
{
    return OverLaps[side].in(ctx_.state.current());
}

void VideoWall::SendZoomCoommamd(Axis axis, int value)
{
    ctx_.SendTextCommand(Zooms[axis].mnemonic, value, Context::Ack::None);
}

void VideoWall::SendPanCoommamd(Axis axis, int value)
{
    ctx_.SendTextCommand(Pans[axis].mnemonic, value, Context::Ack::None);
}

void VideoWall::SendOverLapCoommamd(Side side, int value)
{
    ctx_.SendTextCommand(OverLaps[side].mnemonic, value, Context::Ack::Awaited);
}

void VideoWall::ResetOverLap()
{
    if (reset_.running)
        return;
    // Its lines wait for each other's acknowledgements, which would only come
    // once the project's lines have gone out.
    if (ctx_.runner != nullptr && ctx_.runner->HasKind(BoxOperation::Kind::ProjectPush)) {
        ctx_.ui().ShowOperationOutcome(
            {OperationResult::Failed, "Not reset: the project is still being sent to the box",
             false});
        return;
    }
    // The channel is fixed for the whole reset: a channel switch while it
    // runs must not send the remaining lines to another channel.
    reset_.channel = ctx_.state.CurrentChannel & 3;
    ChannelState& ch = ctx_.state.channels.at(static_cast<std::size_t>(reset_.channel));
    for (const Side side : AllCodes<Side>())
        OverLaps[side].in(ch) = 0;
    reset_.running = true;
    reset_.next = 0;
    SendNextResetLine();
}

void VideoWall::SendNextResetLine()
{
    const auto sides = AllCodes<Side>();
    while (reset_.next < sides.size()) {
        const Side side = sides[reset_.next++];
        // A project push that started while this reset runs holds the lines
        // behind it: the rest of the reset goes there, each line behind the
        // acknowledgement of the one before, and the reset is done here.
        if (LineScript* held = ctx_.Diverted()) {
            held->Barrier();
            ctx_.SendTextCommand(OverLaps[side].mnemonic, 0, Context::Ack::Awaited,
                                 reset_.channel);
            continue;
        }
        const int line = ++reset_.line;
        reset_.acked = reset_.paused = false;
        const bool sent = ctx_.SendTextCommand(
            OverLaps[side].mnemonic, 0, Context::Ack::Awaited, reset_.channel,
            [self = self_, line](bool) {
                VideoWall* wall = *self;
                if (wall == nullptr || !wall->reset_.running || wall->reset_.line != line)
                    return;
                wall->reset_.acked = true;
                // Not inside the runner's handler: the next line goes from
                // the event loop.
                if (wall->reset_.paused)
                    Context::Later([self, line] {
                        if (*self != nullptr && (*self)->reset_.line == line)
                            (*self)->ResetLineDone();
                    });
            });
        // A line that did not go out is not waited for.
        if (!sent || ctx_.runner == nullptr)
            continue;
        // One timer for every reset, made once: the next line is sent from
        // its handler, which must not be replaced while it runs.
        if (!reset_.pause) {
            reset_.pause = ctx_.runner->MakeTimer();
            reset_.pause->SetHandler([this] {
                if (!reset_.running)
                    return;
                reset_.paused = true;
                if (reset_.acked)
                    ResetLineDone();
            });
        }
        reset_.pause->Start(side == Side::Left ? FirstAckPauseMs : AckPauseMs);
        return;
    }
    reset_.running = false;
}

void VideoWall::ResetLineDone()
{
    if (!reset_.running || !reset_.acked || !reset_.paused)
        return;
    // A second call for the same line finds it over.
    ++reset_.line;
    SendNextResetLine();
}

void VideoWall::VideoWallTabShown()
{
    cursor_.EnablePattern(Pattern::Off);
    cursor_.ShowCursor(0);
    zones_.SetEdgeBlendMarker(0);
}

} // namespace zevir
