#include "tool/ChannelSwitch.h"

#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"

namespace zevir {

void ChannelSwitch::BtnChClick(int channel)
{
    if (channel < 0 || channel >= ChannelCount || channel == ctx_.state.CurrentChannel)
        return;
    ctx_.state.CurrentChannel = channel;
    if (ctx_.state.ModelCode == ChannelSetup::CursorHiddenModel)
        ctx_.ui().RunActivePageShowHandler();
    ctx_.ui().UpdataChannelData();
    CopyGridToWork(ctx_.state);
    setup_.SelectChannel(ctx_.state.CurrentChannel);
    ctx_.Pause(SettleMs);
    try {
        CalcWarpTable(ctx_.state);
        upload_.SendTable();
    } catch (const WarpMathError&) {
        // A channel whose warp cannot be computed keeps the box's tables.
        ctx_.Pause(SettleMs);
    }
}

}  // namespace zevir
