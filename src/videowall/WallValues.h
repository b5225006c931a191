// The slider-set values of the video wall: zoom and pan per axis, overlap per
// side. The page lays its sliders out from these rows, VideoWall stores and
// sends through them, and the window shows a channel from them.
#pragma once

#include "model/ChannelValue.h"
#include "protocol/Codes.h"

namespace zevir::wall_values {

using C = ChannelState;

inline constexpr CodeTable<Axis, ChannelValue> Zooms{{{
    {&C::HZoom, 0, 14, 0, ZoomMnemonics[Axis::Horizontal], 0},
    {&C::VZoom, 0, 14, 0, ZoomMnemonics[Axis::Vertical], 0},
}}};

// The pan slider's maximum follows its axis's zoom; this is its widest range.
inline constexpr CodeTable<Axis, ChannelValue> Pans{{{
    {&C::HPan, 0, 14, 0, PanMnemonics[Axis::Horizontal], 0},
    {&C::VPan, 0, 14, 0, PanMnemonics[Axis::Vertical], 0},
}}};

// Each overlap line waits for the box to take the one before instead of a gap.
inline constexpr CodeTable<Side, ChannelValue> OverLaps{{{
    {&C::OverLapLeft, -900, 900, 0, OverLapMnemonics[Side::Left], 0},
    {&C::OverLapRight, -900, 900, 0, OverLapMnemonics[Side::Right], 0},
    {&C::OverLapTop, -900, 900, 0, OverLapMnemonics[Side::Top], 0},
    {&C::OverLapBottom, -900, 900, 0, OverLapMnemonics[Side::Bottom], 0},
}}};

} // namespace zevir::wall_values
