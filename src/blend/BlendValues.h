// The slider-set values of the blend zones, the blend gamma, the black-level
// offsets and the colour adjustment: one row per value, indexed by its code.
// The pages lay their sliders out from these rows, the subsystems store and
// send through them, and the window shows a channel from them.
#pragma once

#include "model/ChannelValue.h"
#include "protocol/Codes.h"

namespace zevir {

// The three gamma lines, in the order they are sent.
enum class GammaLine : std::uint8_t { Transition, Gain, Bias };
template <>
inline constexpr std::size_t CodeCount<GammaLine> = 3;

namespace blend_values {

// Gap between the lines of one group.
inline constexpr int Gap = 100;
// The edge slider's minimum stands for "no blending at this side".
inline constexpr int EdgeOff = 49;

using C = ChannelState;

inline constexpr CodeTable<Side, ChannelValue> Edges{{{
    {&C::EdgeLeft, EdgeOff, 800, 50, EdgeMnemonics[Side::Left], 0},
    {&C::EdgeRight, EdgeOff, 800, 50, EdgeMnemonics[Side::Right], Gap},
    {&C::EdgeTop, EdgeOff, 800, 50, EdgeMnemonics[Side::Top], Gap},
    {&C::EdgeBottom, EdgeOff, 800, 50, EdgeMnemonics[Side::Bottom], Gap},
}}};

inline constexpr CodeTable<Side, ChannelValue> Shifts{{{
    {&C::EdgeLeftShift, 0, 500, 0, ShiftMnemonics[Side::Left], 0},
    {&C::EdgeRightShift, 0, 500, 0, ShiftMnemonics[Side::Right], Gap},
    {&C::EdgeTopShift, 0, 500, 0, ShiftMnemonics[Side::Top], Gap},
    {&C::EdgeBottomShift, 0, 500, 0, ShiftMnemonics[Side::Bottom], Gap},
}}};

inline constexpr CodeTable<Corner, ChannelValue> Corners{{{
    {&C::CornerTL, -300, 300, 0, CornerMnemonics[Corner::TopLeft], 0},
    {&C::CornerTR, -300, 300, 0, CornerMnemonics[Corner::TopRight], Gap},
    {&C::CornerBL, -300, 300, 0, CornerMnemonics[Corner::BottomLeft], Gap},
    {&C::CornerBR, -300, 300, 0, CornerMnemonics[Corner::BottomRight], Gap},
}}};

// Each gamma line carries its own pause after it (BlendGamma).
inline constexpr CodeTable<GammaLine, ChannelValue> Gamma{{{
    {&C::GammaTrans, 9, 30, 22, proto::mn::GammaTransition, 0},
    {&C::GammaGain, 0, 100, 50, proto::mn::GammaGain, 0},
    {&C::Bias, 9, 25, 22, proto::mn::GammaBias, 0},
}}};

// The box takes the transition offsets red and green without a gap.
inline constexpr CodeTable<BlendArea, CodeTable<Colour, ChannelValue>> Offsets{{{
    {{{
        {&C::NonTransOffsetR, 0, 100, 50,
         OffsetMnemonics[BlendArea::NonTransition][Colour::Red], 0},
        {&C::NonTransOffsetG, 0, 100, 50,
         OffsetMnemonics[BlendArea::NonTransition][Colour::Green], Gap},
        {&C::NonTransOffsetB, 0, 100, 50,
         OffsetMnemonics[BlendArea::NonTransition][Colour::Blue], Gap},
    }}},
    {{{
        {&C::TransOffsetR, 0, 100, 0, OffsetMnemonics[BlendArea::Transition][Colour::Red], 0},
        {&C::TransOffsetG, 0, 100, 0, OffsetMnemonics[BlendArea::Transition][Colour::Green], 0},
        {&C::TransOffsetB, 0, 100, 0, OffsetMnemonics[BlendArea::Transition][Colour::Blue], Gap},
    }}},
}}};

inline constexpr CodeTable<Colour, ChannelValue> ColourGains{{{
    {&C::ColorGainR, 0, 100, 50, ColourGainMnemonics[Colour::Red], 0},
    {&C::ColorGainG, 0, 100, 50, ColourGainMnemonics[Colour::Green], Gap},
    {&C::ColorGainB, 0, 100, 50, ColourGainMnemonics[Colour::Blue], Gap},
}}};

inline constexpr CodeTable<Colour, ChannelValue> ColourOffsets{{{
    {&C::ColorOffsetR, 0, 100, 50, ColourOffsetMnemonics[Colour::Red], 0},
    {&C::ColorOffsetG, 0, 100, 50, ColourOffsetMnemonics[Colour::Green], Gap},
    {&C::ColorOffsetB, 0, 100, 50, ColourOffsetMnemonics[Colour::Blue], Gap},
}}};

} // namespace blend_values
} // namespace zevir
