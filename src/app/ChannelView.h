// Pushes the current channel's state into every control of every page, in a
// fixed order. Moving a slider or a check box to a different value runs its
// own handler, exactly as an operator's change does; the value texts show the
// stored field even where a slider clamped it.
#pragma once

namespace zevir {

class TMainForm;
class WarpAdjustController;

class ChannelView {
public:
    ChannelView(TMainForm& form, WarpAdjustController& warp) : form_(form), warp_(warp) {}

    void UpdataChannelData();

private:
    TMainForm& form_;
    WarpAdjustController& warp_;
};

}  // namespace zevir
