// Save to Box: the current channel's uniformity tables go to the box, then the
// box stores its warp and uniformity in the chosen slot and is told to load
// that slot's warp program.
#pragma once

#include <optional>

#include "link/Context.h"
#include "link/OperationRunner.h"
#include "persistence/BoxProfiles.h"

namespace zevir {

class SaveToBox {
public:
    static constexpr int SlotCount = proto::WarpSlotCount;

    SaveToBox(Context& context, OperationRunner& runner, BoxProfiles& profiles);

    // Nothing while the box is busy (LinkFlags bit 1) or the link is down.
    void BtnSaveMapClick(int slot);

    bool running() const;

private:
    void OnConfirmed(int channel, int slot);
    void Announce();
    void OnLateConfirmation(const InputReport& reply);

    Context& ctx_;
    OperationRunner& runner_;
    BoxProfiles& profiles_;
    // A save whose slot write outlasted the wait: its confirmation is still taken.
    struct LateSave {
        int channel;
        int slot;
    };
    std::optional<LateSave> late_;
};

}  // namespace zevir
