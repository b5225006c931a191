// Save to Box: the uniformity gain and offset tables go to the box packet by
// packet, then the box stores its warp and uniformity in the chosen slot and
// is told to load that slot's warp program.
#pragma once

#include <functional>

#include "core/Context.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyWatchdog.h"
#include "persistence/BoxProfiles.h"

namespace zevir {

class SaveToBox {
public:
    static constexpr int SlotCount = 10;
    static constexpr int UniPackets = 6;

    // The packet senders send the packet that UploadIndex names.
    SaveToBox(Context& context, ReplyDispatcher& dispatcher, BoxProfiles& profiles,
              std::function<void()> sendGainPacket, std::function<void()> sendOffsetPacket);

    void BtnSaveMapClick(int slot);
    void SaveWarpMap(int slot);

    bool running() const { return running_; }
    void Abort();
    ReplyWatchdog& watchdog() { return watchdog_; }

private:
    void OnGainTaken();
    void OnOffsetTaken();
    void OnSaved();
    void OnSilence();

    Context& ctx_;
    BoxProfiles& profiles_;
    std::function<void()> sendGain_;
    std::function<void()> sendOffset_;
    bool running_ = false;
    ReplyWatchdog watchdog_;
};

}  // namespace zevir
