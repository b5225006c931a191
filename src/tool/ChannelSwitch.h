// Switching the current channel: the window, the box's selection and the
// channel's warp all follow.
#pragma once

#include "link/Context.h"
#include "tool/ChannelSetup.h"
#include "warp/MeshUpload.h"

namespace zevir {

class ChannelSwitch {
public:
    static constexpr int SettleMs = 50;

    ChannelSwitch(Context& context, ChannelSetup& setup, MeshUpload& upload)
        : ctx_(context), setup_(setup), upload_(upload)
    {
    }

    void BtnChClick(int channel);

private:
    Context& ctx_;
    ChannelSetup& setup_;
    MeshUpload& upload_;
};

}  // namespace zevir
