#include "blend/BlendZones.h"

#include <algorithm>

namespace zevir {

using namespace blend_values;

int BlendZones::EdgeWidthFromPosition(int position)
{
    if (position < MinEdgeWidth)
        return 0;
    return std::min(position, MaxEdgeWidth);
}

int BlendZones::StoreEdge(Side side, int position)
{
    return Edges[side].in(ctx_.state.current()) = EdgeWidthFromPosition(position);
}

int BlendZones::StoreShift(Side side, int position)
{
    const ChannelValue& row = Shifts[side];
    return row.in(ctx_.state.current()) = row.clamp(position);
}

int BlendZones::StoreCorner(zevir::Corner corner, int position)
{
    const ChannelValue& row = Corners[corner];
    return row.in(ctx_.state.current()) = row.clamp(position);
}

int BlendZones::Edge(Side side) const
{
    return Edges[side].in(ctx_.state.current());
}

int BlendZones::Shift(Side side) const
{
    return Shifts[side].in(ctx_.state.current());
}

int BlendZones::Corner(zevir::Corner corner) const
{
    return Corners[corner].in(ctx_.state.current());
}

void BlendZones::SetEdgeBlend(Side side, int width)
{
    ctx_.SendTextCommand(Edges[side].mnemonic, width, Context::Ack::Awaited);
}

void BlendZones::SetEdgeBlendShift(Side side, int shift)
{
    ctx_.SendTextCommand(Shifts[side].mnemonic, shift, Context::Ack::Awaited);
}

void BlendZones::SetBiasEdge(zevir::Corner corner, int value)
{
    ctx_.SendTextCommand(Corners[corner].mnemonic, value, Context::Ack::Awaited);
}

void BlendZones::SetEdgeBlendMarker(int on)
{
    if (!ctx_.state.connected())
        return;
    PutChannelCommand(ctx_.port.report(), proto::cmd::EdgeBlendMarker,
                      static_cast<std::uint8_t>(ctx_.state.CurrentChannel & 3),
                      static_cast<std::uint8_t>(on != 0 ? 1 : 0));
    ctx_.port.send();
}

void BlendZones::SetMarkerFlag(bool on)
{
    ctx_.state.current().Marker = on ? 1 : 0;
    SetEdgeBlendMarker(ctx_.state.current().Marker);
}

void BlendZones::SendEdges()
{
    ctx_.SendRows(Edges, [this](Side side, int width) { SetEdgeBlend(side, width); });
}

void BlendZones::SendShifts()
{
    ctx_.SendRows(Shifts, [this](Side side, int shift) { SetEdgeBlendShift(side, shift); });
}

void BlendZones::SendCorners()
{
    ctx_.SendRows(Corners,
                  [this](zevir::Corner corner, int value) { SetBiasEdge(corner, value); });
}

void BlendZones::ResetEdges()
{
    for (const Side side : AllCodes<Side>())
        Edges[side].in(ctx_.state.current()) = 0;
    SendEdges();
}

void BlendZones::ResetShifts()
{
    for (const Side side : AllCodes<Side>())
        Shifts[side].in(ctx_.state.current()) = 0;
    SendShifts();
}

void BlendZones::ResetCorners()
{
    for (const zevir::Corner corner : AllCodes<zevir::Corner>())
        Corners[corner].in(ctx_.state.current()) = 0;
    SendCorners();
}

void BlendZones::EdgeBlendTabShown()
{
    cursor_.EnablePattern(Pattern::Off);
    cursor_.ShowCursor(0);
    SetEdgeBlendMarker(1);
}

} // namespace zevir
