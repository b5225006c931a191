// The mesh upload: 42 X packets, 42 Y packets and a commit, each sent when the
// box has acknowledged the one before.
#pragma once

#include <functional>

#include "core/Context.h"
#include "link/ReplyDispatcher.h"
#include "link/ReplyWatchdog.h"

namespace zevir {

class MeshUpload {
public:
    static constexpr int ColumnsPerPacket = 3;
    static constexpr int PacketBytes = ColumnsPerPacket * 78 * 2;  // 468
    static constexpr int LastPacketIndex = 123;

    MeshUpload(Context& context, ReplyDispatcher& dispatcher);

    // Starts a new chain at packet 0 (also while one runs).
    void SendTable();
    void SendXTable();
    void SendYTable();
    void UpdateWarpTable();

    bool running() const { return running_; }
    // Ends the chain without touching the box (link down, silence).
    void Abort();
    ReplyWatchdog& watchdog() { return watchdog_; }
    // Runs after the box has taken a whole upload and the waiting bit is clear.
    void SetCommittedHook(std::function<void()> hook) { committedHook_ = std::move(hook); }

private:
    void SendPacket(std::uint32_t code, const MeshTable& table);
    void OnXTaken();
    void OnYTaken();
    void OnCommitted();
    void OnSilence();

    Context& ctx_;
    bool running_ = false;
    ReplyWatchdog watchdog_;
    std::function<void()> committedHook_;
};

}  // namespace zevir
