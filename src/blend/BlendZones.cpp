#include "blend/BlendZones.h"

#include <algorithm>
#include <array>

namespace zevir {

namespace {

constexpr std::array<int, 4> Sides{blend_side::Left, blend_side::Right, blend_side::Top,
                                   blend_side::Bottom};
constexpr std::array<int, 4> Corners{blend_corner::TopLeft, blend_corner::TopRight,
                                     blend_corner::BottomLeft, blend_corner::BottomRight};

// Index 0..3 of a side or corner code, -1 for anything else.
int CodeIndex(int code)
{
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

constexpr std::array<std::string_view, 4> EdgeMnemonics{proto::mn::EdgeLeft, proto::mn::EdgeRight,
                                                        proto::mn::EdgeTop, proto::mn::EdgeBottom};
constexpr std::array<std::string_view, 4> ShiftMnemonics{
    proto::mn::ShiftLeft, proto::mn::ShiftRight, proto::mn::ShiftTop, proto::mn::ShiftBottom};
constexpr std::array<std::string_view, 4> CornerMnemonics{proto::mn::CornerTL, proto::mn::CornerTR,
                                                          proto::mn::CornerBL, proto::mn::CornerBR};

std::int32_t* EdgeField(ChannelState& ch, int side)
{
    switch (side) {
    case blend_side::Left:
        return &ch.EdgeLeft;
    case blend_side::Right:
        return &ch.EdgeRight;
    case blend_side::Top:
        return &ch.EdgeTop;
    case blend_side::Bottom:
        return &ch.EdgeBottom;
    default:
        return nullptr;
    }
}

std::int32_t* ShiftField(ChannelState& ch, int side)
{
    switch (side) {
    case blend_side::Left:
        return &ch.EdgeLeftShift;
    case blend_side::Right:
        return &ch.EdgeRightShift;
    case blend_side::Top:
        return &ch.EdgeTopShift;
    case blend_side::Bottom:
        return &ch.EdgeBottomShift;
    default:
        return nullptr;
    }
}

std::int32_t* CornerField(ChannelState& ch, int corner)
{
    switch (corner) {
    case blend_corner::TopLeft:
        return &ch.CornerTL;
    case blend_corner::TopRight:
        return &ch.CornerTR;
    case blend_corner::BottomLeft:
        return &ch.CornerBL;
    case blend_corner::BottomRight:
        return &ch.CornerBR;
    default:
        return nullptr;
    }
}

} // namespace

int BlendZones::EdgeWidthFromPosition(int position)
{
    if (position < MinEdgeWidth)
        return 0;
    return std::min(position, MaxEdgeWidth);
}

int BlendZones::StoreEdge(int side, int position)
{
    std::int32_t* field = EdgeField(ctx_.state.current(), side);
    if (field == nullptr)
        return 0;
    *field = EdgeWidthFromPosition(position);
    return *field;
}

int BlendZones::StoreShift(int side, int position)
{
    std::int32_t* field = ShiftField(ctx_.state.current(), side);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, 0, MaxShift);
    return *field;
}

int BlendZones::StoreCorner(int corner, int position)
{
    std::int32_t* field = CornerField(ctx_.state.current(), corner);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, -MaxCorner, MaxCorner);
    return *field;
}

int BlendZones::Edge(int side) const
{
    const std::int32_t* field = EdgeField(ctx_.state.current(), side);
    return field != nullptr ? *field : 0;
}

int BlendZones::Shift(int side) const
{
    const std::int32_t* field = ShiftField(ctx_.state.current(), side);
    return field != nullptr ? *field : 0;
}

int BlendZones::Corner(int corner) const
{
    const std::int32_t* field = CornerField(ctx_.state.current(), corner);
    return field != nullptr ? *field : 0;
}

void BlendZones::SetEdgeBlend(int side, int width)
{
    const int i = CodeIndex(side);
    if (i < 0)
        return;
    ctx_.SendTextCommand(EdgeMnemonics[static_cast<std::size_t>(i)], width, Context::Ack::Awaited);
}

void BlendZones::SetEdgeBlendShift(int side, int shift)
{
    const int i = CodeIndex(side);
    if (i < 0)
        return;
    ctx_.SendTextCommand(ShiftMnemonics[static_cast<std::size_t>(i)], shift, Context::Ack::Awaited);
}

void BlendZones::SetBiasEdge(int corner, int value)
{
    const int i = CodeIndex(corner);
    if (i < 0)
        return;
    ctx_.SendTextCommand(CornerMnemonics[static_cast<std::size_t>(i)], value, Context::Ack::Awaited);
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

void BlendZones::ResetEdges()
{
    for (std::size_t k = 0; k < Sides.size(); ++k) {
        *EdgeField(ctx_.state.current(), Sides[k]) = 0;
        SetEdgeBlend(Sides[k], 0);
        if (k + 1 < Sides.size())
            ctx_.Pause(ResetPauseMs);
    }
}

void BlendZones::ResetShifts()
{
    for (std::size_t k = 0; k < Sides.size(); ++k) {
        *ShiftField(ctx_.state.current(), Sides[k]) = 0;
        SetEdgeBlendShift(Sides[k], 0);
        if (k + 1 < Sides.size())
            ctx_.Pause(ResetPauseMs);
    }
}

void BlendZones::ResetCorners()
{
    for (std::size_t k = 0; k < Corners.size(); ++k) {
        *CornerField(ctx_.state.current(), Corners[k]) = 0;
        SetBiasEdge(Corners[k], 0);
        if (k + 1 < Corners.size())
            ctx_.Pause(ResetPauseMs);
    }
}

void BlendZones::EdgeBlendTabShown()
{
    cursor_.EnablePattern(0);
    cursor_.ShowCursor(0);
    SetEdgeBlendMarker(1);
}

} // namespace zevir
