#include "blend/ColourAdjust.h"

namespace zevir {

using namespace blend_values;

int ColourAdjust::StoreGain(Colour c, int position)
{
    const ChannelValue& row = ColourGains[c];
    return row.in(ctx_.state.current()) = row.clamp(position);
}

int ColourAdjust::StoreOffset(Colour c, int position)
{
    const ChannelValue& row = ColourOffsets[c];
    return row.in(ctx_.state.current()) = row.clamp(position);
}

int ColourAdjust::Gain(Colour c) const
{
    return ColourGains[c].in(ctx_.state.current());
}

int ColourAdjust::Offset(Colour c) const
{
    return ColourOffsets[c].in(ctx_.state.current());
}

void ColourAdjust::SetColorGain(Colour c, int value)
{
    ctx_.SendTextCommand(ColourGains[c].mnemonic, value, Context::Ack::Awaited);
}

void ColourAdjust::SetColorBias(Colour c, int value)
{
    ctx_.SendTextCommand(ColourOffsets[c].mnemonic, value, Context::Ack::Awaited);
}

void ColourAdjust::SendGains()
{
    ctx_.SendRows(ColourGains, [this](Colour c, int value) { SetColorGain(c, value); });
}

void ColourAdjust::SendOffsets()
{
    ctx_.SendRows(ColourOffsets, [this](Colour c, int value) { SetColorBias(c, value); });
}

void ColourAdjust::ResetGains()
{
    for (const Colour c : AllCodes<Colour>())
        ColourGains[c].in(ctx_.state.current()) = Neutral;
    SendGains();
}

void ColourAdjust::ResetOffsets()
{
    for (const Colour c : AllCodes<Colour>())
        ColourOffsets[c].in(ctx_.state.current()) = Neutral;
    SendOffsets();
}

} // namespace zevir
