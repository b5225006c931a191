// Save to Box as one operation: six uniformity gain packets, six offset
// packets, then 0x0401 for the slot, each after the acknowledgement of the one
// before. The uniformity tables are copied at the start; the box then writes
// the slot, which may take it far longer than a packet.
#pragma once

#include <array>
#include <functional>

#include "link/Context.h"
#include "link/BoxOperation.h"
#include "protocol/Protocol.h"

namespace zevir {

class SaveToBoxOperation : public BoxOperation {
public:
    // Time the box may take to write a slot after 0x0401.
    static constexpr int SlotWriteSilenceMs = 15000;
    static constexpr int Packets = proto::UniPacketCount;
    static constexpr int Reports = 2 * Packets + 1;

    // `confirmed` runs as the box confirms the slot (it may send), `announce`
    // once the operation has been put aside (it may show a message box).
    SaveToBoxOperation(Context& context, int channel, int slot, std::function<void()> confirmed,
                       std::function<void()> announce);

    Kind kind() const override { return Kind::SaveToBox; }
    Step Start() override;
    bool Expects(std::uint32_t code) const override;
    Step OnReply(const InputReport& reply) override;
    int SilenceLimitMs() const override;
    void OnSilence() override;
    void OnAborted() override;
    void AfterEnd() override;
    int Channel() const override { return channel_; }
    OperationProgress progress() const override;

    int slot() const { return slot_; }
    // The box stayed silent after 0x0401 only: a late confirmation still counts.
    bool waitedForSlotWrite() const { return phase_ == Phase::Save; }

private:
    enum class Phase { Gain, Offset, Save };
    void SendCurrent();
    std::string SlotText() const { return "slot " + std::to_string(slot_ + 1); }

    Context& ctx_;
    int channel_;
    int slot_;
    std::function<void()> confirmed_;
    std::function<void()> announce_;
    std::array<std::int32_t, UniEntries> gain_;
    std::array<std::int32_t, UniEntries> offset_;
    bool enable_;
    Phase phase_ = Phase::Gain;
    int packet_ = 0;
    int acknowledged_ = 0;
    bool done_ = false;
};

}  // namespace zevir
