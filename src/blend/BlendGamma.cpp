#include "blend/BlendGamma.h"

#include <algorithm>

namespace zevir {

using namespace blend_values;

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

void BlendGamma::StoreGamma(Gamma which, int position)
{
    blend_values::Gamma[which].in(ctx_.state.current()) = position;
}

int BlendGamma::GammaValue(Gamma which) const
{
    return blend_values::Gamma[which].in(ctx_.state.current());
}

int BlendGamma::StoreOffset(BlendArea area, Colour colour, int position)
{
    const ChannelValue& row = Offsets[area][colour];
    return row.in(ctx_.state.current()) = row.clamp(position);
}

int BlendGamma::Offset(BlendArea area, Colour colour) const
{
    return Offsets[area][colour].in(ctx_.state.current());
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
    if (which != GammaLine::Gain) {
        SendTenths(blend_values::Gamma[which].mnemonic, value);
        return;
    }
    if (!ctx_.state.connected())
        return;
    SendNumber(blend_values::Gamma[which].mnemonic, value);
    ctx_.Pause(GammaPauseMs);
}

void BlendGamma::SetEdgeBlendBias(int value)
{
    SetEdgeBlendGamma(GammaLine::Bias, value);
}

void BlendGamma::SetEdgeBlendOffset(BlendArea area, Colour colour, int value)
{
    SendNumber(Offsets[area][colour].mnemonic, value);
}

void BlendGamma::SendOffsets(BlendArea area)
{
    ctx_.SendRows(Offsets[area],
                  [this, area](Colour colour, int value) { SetEdgeBlendOffset(area, colour, value); });
}

void BlendGamma::ResetGamma()
{
    ChannelState& ch = ctx_.state.current();
    for (const GammaLine line : AllCodes<GammaLine>()) {
        if (line != GammaLine::Transition)
            ctx_.Pause(ResetGapMs);
        const ChannelValue& row = blend_values::Gamma[line];
        row.in(ch) = row.start;
        SetEdgeBlendGamma(line, row.in(ch));
    }
}

void BlendGamma::ResetOffsets(BlendArea area)
{
    for (const Colour colour : AllCodes<Colour>())
        Offsets[area][colour].in(ctx_.state.current()) = 0;
    SendOffsets(area);
}

void BlendGamma::ResetNonTransOffsets()
{
    ResetOffsets(BlendArea::NonTransition);
}

void BlendGamma::ResetTransOffsets()
{
    ResetOffsets(BlendArea::Transition);
}

} // namespace zevir
