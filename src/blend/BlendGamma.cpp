#include "blend/BlendGamma.h"

#include <algorithm>
#include <array>

namespace zevir {

namespace {

std::int32_t* OffsetField(ChannelState& ch, int area, int colour)
{
    switch (colour) {
    case colour::Red:
        return area != 0 ? &ch.TransOffsetR : &ch.NonTransOffsetR;
    case colour::Green:
        return area != 0 ? &ch.TransOffsetG : &ch.NonTransOffsetG;
    case colour::Blue:
        return area != 0 ? &ch.TransOffsetB : &ch.NonTransOffsetB;
    default:
        return nullptr;
    }
}

constexpr std::array<std::string_view, 3> TransMnemonics{
    proto::mn::TransOffsetR, proto::mn::TransOffsetG, proto::mn::TransOffsetB};
constexpr std::array<std::string_view, 3> NonTransMnemonics{
    proto::mn::NonTransOffsetR, proto::mn::NonTransOffsetG, proto::mn::NonTransOffsetB};

} // namespace

std::string BlendGamma::TenthsText(int tenths)
{
    // One digit either side of the point keeps the line at its fixed length.
    tenths = std::clamp(tenths, 0, 99);
    std::string text;
    text += static_cast<char>('0' + tenths / 10);
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
    return text;
}

void BlendGamma::StoreGammaTrans(int position)
{
    ctx_.state.current().GammaTrans = position;
}

void BlendGamma::StoreGammaGain(int position)
{
    ctx_.state.current().GammaGain = position;
}

void BlendGamma::StoreBias(int position)
{
    ctx_.state.current().Bias = position;
}

int BlendGamma::StoreOffset(int area, int colour, int position)
{
    std::int32_t* field = OffsetField(ctx_.state.current(), area, colour);
    if (field == nullptr)
        return 0;
    *field = std::clamp(position, 0, MaxLevel);
    return *field;
}

int BlendGamma::Offset(int area, int colour) const
{
    const std::int32_t* field = OffsetField(ctx_.state.current(), area, colour);
    return field != nullptr ? *field : 0;
}

void BlendGamma::SendTenths(std::string_view mnemonic, int tenths)
{
    if (!ctx_.state.connected())
        return;
    // The value is written with six decimals as the box has always been sent
    // it; the line end then cuts it to one ("+2.2"), the rest stays behind LF.
    const std::string field = "+" + TenthsText(tenths) + "00000";
    PutTextCommandField(ctx_.port.report(),
                        static_cast<std::uint8_t>(ctx_.state.CurrentChannel & 3), mnemonic, field);
    ctx_.SendText(Context::Ack::Awaited);
    ctx_.Pause(GammaPauseMs);
}

void BlendGamma::SendNumber(std::string_view mnemonic, int value)
{
    ctx_.SendTextCommand(mnemonic, value, Context::Ack::Awaited);
}

void BlendGamma::SetEdgeBlendGamma(Gamma which, int value)
{
    if (which == Gamma::Transition) {
        SendTenths(proto::mn::GammaTransition, value);
        return;
    }
    if (!ctx_.state.connected())
        return;
    SendNumber(proto::mn::GammaGain, value);
    ctx_.Pause(GammaPauseMs);
}

void BlendGamma::SetEdgeBlendBias(int value)
{
    SendTenths(proto::mn::GammaBias, value);
}

void BlendGamma::SetEdgeBlendOffset(int area, int colour, int value)
{
    if (colour < colour::Red || colour > colour::Blue)
        return;
    const auto& mnemonics = area != 0 ? TransMnemonics : NonTransMnemonics;
    SendNumber(mnemonics[static_cast<std::size_t>(colour)], value);
}

void BlendGamma::ResetGamma()
{
    ChannelState& ch = ctx_.state.current();
    ch.GammaTrans = DefaultTrans;
    SetEdgeBlendGamma(Gamma::Transition, ch.GammaTrans);
    ctx_.Pause(ResetGapMs);
    ch.GammaGain = DefaultGain;
    SetEdgeBlendGamma(Gamma::Gain, ch.GammaGain);
    ctx_.Pause(ResetGapMs);
    ch.Bias = DefaultBias;
    SetEdgeBlendBias(ch.Bias);
}

void BlendGamma::ResetNonTransOffsets()
{
    ChannelState& ch = ctx_.state.current();
    ch.NonTransOffsetR = 0;
    SetEdgeBlendOffset(0, colour::Red, 0);
    ctx_.Pause(OffsetResetPauseMs);
    ch.NonTransOffsetG = 0;
    SetEdgeBlendOffset(0, colour::Green, 0);
    ctx_.Pause(OffsetResetPauseMs);
    ch.NonTransOffsetB = 0;
    SetEdgeBlendOffset(0, colour::Blue, 0);
}

void BlendGamma::ResetTransOffsets()
{
    // Red goes out without a gap; the box takes green and blue 100 ms apart.
    ChannelState& ch = ctx_.state.current();
    ch.TransOffsetR = 0;
    SetEdgeBlendOffset(1, colour::Red, 0);
    ch.TransOffsetG = 0;
    SetEdgeBlendOffset(1, colour::Green, 0);
    ctx_.Pause(OffsetResetPauseMs);
    ch.TransOffsetB = 0;
    SetEdgeBlendOffset(1, colour::Blue, 0);
}

} // namespace zevir
