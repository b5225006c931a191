#include "model/ChannelDefaults.h"

namespace zevir {

void InitUniformityTables(ChannelState& ch)
{
    // Every entry, row 20 included: outputs taller than 1216 pixels use it,
    // and a gain of 0 left there would show as a dark band.
    ch.UniGain.fill(UniGainUnity);
    ch.UniOffset.fill(0);
}

void InitData(ToolState& state, int channel)
{
    ChannelState& ch = state.channels.at(static_cast<std::size_t>(channel & 3));
    ch.AdjustStep = 8;
    ch.CursorVisible = 1;
    ch.Marker = 1;
    ch.EdgeLeft = ch.EdgeRight = ch.EdgeTop = ch.EdgeBottom = 0;
    ch.EdgeLeftShift = ch.EdgeRightShift = ch.EdgeTopShift = ch.EdgeBottomShift = 0;
    ch.GammaTrans = 22;
    ch.GammaGain = 50;
    ch.Bias = 22;
    ch.CornerTL = ch.CornerTR = ch.CornerBL = ch.CornerBR = 0;
    ch.TransOffsetR = ch.TransOffsetG = ch.TransOffsetB = 0;
    ch.NonTransOffsetR = ch.NonTransOffsetG = ch.NonTransOffsetB = 0;
    ch.ColorGainR = ch.ColorGainG = ch.ColorGainB = 50;
    ch.ColorOffsetR = ch.ColorOffsetG = ch.ColorOffsetB = 50;
    InitUniformityTables(ch);
    ch.UniCursorX = ch.UniCursorY = 0;
    ch.UniEnable = 0;
    ch.UniAutoUpdate = 1;
    ch.UniLastGain = UniGainUnity;
    ch.UniLastOffset = 0;
    ch.HZoom = ch.VZoom = ch.HPan = ch.VPan = 0;
    ch.OverLapLeft = ch.OverLapRight = ch.OverLapTop = ch.OverLapBottom = 0;
}

}  // namespace zevir
