#include "blend/ColourAdjust.h"

#include <algorithm>
#include <array>

namespace zevir {

namespace {

std::int32_t* GainField(ChannelState& ch, int c)
{
    switch (c) {
    case colour::Red:
        return &ch.ColorGainR;
    case colour::Green:
        return &ch.ColorGainG;
    case colour::Blue:
        return &ch.ColorGainB;
    default:
        return nullptr;
    }
}

std::int32_t* OffsetField(ChannelState& ch, int c)
{
    switch (c) {
    case colour::Red:
        return &ch.ColorOffsetR;
    case colour::Green:
        return &ch.ColorOffsetG;
    case colour::Blue:
        return &ch.ColorOffsetB;
    default:
        return nullptr;
    }
}

constexpr std::array<std::string_view, 3> GainMnemonics{
    proto::mn::ColorGainR, proto::mn::ColorGainG, proto::mn::ColorGainB};
constexpr std::array<std::string_view, 3> OffsetMnemonics{
    proto::mn::ColorOffsetR, proto::mn::ColorOffsetG, proto::mn::ColorOffsetB};

constexpr std::array<int, 3> Colours{colour::Red, colour::Green, colour::Blue};

} // namespace

int ColourAdjust::StoreGain(int c, int position)
{
    std::int32_t* field = GainField(ctx_.state.current(), c);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, 0, MaxLevel);
    return *field;
}

int ColourAdjust::StoreOffset(int c, int position)
{
    std::int32_t* field = OffsetField(ctx_.state.current(), c);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, 0, MaxLevel);
    return *field;
}

int ColourAdjust::Gain(int c) const
{
    const std::int32_t* field = GainField(ctx_.state.current(), c);
    return field != nullptr ? *field : 0;
}

int ColourAdjust::Offset(int c) const
{
    const std::int32_t* field = OffsetField(ctx_.state.current(), c);
    return field != nullptr ? *field : 0;
}

void ColourAdjust::SetColorGain(int c, int value)
{
    if (c < colour::Red || c > colour::Blue)
        return;
    ctx_.SendTextCommand(GainMnemonics[static_cast<std::size_t>(c)], value, Context::Ack::Awaited);
}

void ColourAdjust::SetColorBias(int c, int value)
{
    if (c < colour::Red || c > colour::Blue)
        return;
    ctx_.SendTextCommand(OffsetMnemonics[static_cast<std::size_t>(c)], value, Context::Ack::Awaited);
}

void ColourAdjust::ResetGains()
{
    for (std::size_t k = 0; k < Colours.size(); ++k) {
        *GainField(ctx_.state.current(), Colours[k]) = Neutral;
        SetColorGain(Colours[k], Neutral);
        if (k + 1 < Colours.size())
            ctx_.Pause(ResetPauseMs);
    }
}

void ColourAdjust::ResetOffsets()
{
    for (std::size_t k = 0; k < Colours.size(); ++k) {
        *OffsetField(ctx_.state.current(), Colours[k]) = Neutral;
        SetColorBias(Colours[k], Neutral);
        if (k + 1 < Colours.size())
            ctx_.Pause(ResetPauseMs);
    }
}

} // namespace zevir
