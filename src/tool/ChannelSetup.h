// Turns the box's information reply into the tool's channels, and tells the
// box which channel and page the tool works on.
#pragma once

#include "link/Context.h"
#include "link/ReplyDispatcher.h"
#include "warp/BoxCursor.h"

namespace zevir {

class ChannelSetup {
public:
    static constexpr std::uint16_t CursorHiddenModel = proto::CursorHiddenModel;

    ChannelSetup(Context& context, ReplyDispatcher& dispatcher, BoxCursor& cursor);

    void SetupChannel(const InputReport& report);
    void SelectChannel(int channel);

private:
    void OnOutputResolution(const InputReport& report);
    // A reported resolution: the 2x2 layout on the plain lattice, cursor home.
    void ResetWarpTo(int width, int height);

    Context& ctx_;
    BoxCursor& cursor_;
};

}  // namespace zevir
