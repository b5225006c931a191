#include "persistence/SaveToBoxOperation.h"

#include "protocol/Protocol.h"
#include "uniformity/Uniformity.h"

namespace zevir {

SaveToBoxOperation::SaveToBoxOperation(Context& context, int channel, int slot,
                                       std::function<void()> confirmed,
                                       std::function<void()> announce)
    : ctx_(context)
    , channel_(channel & 3)
    , slot_(slot)
    , confirmed_(std::move(confirmed))
    , announce_(std::move(announce))
{
    const ChannelState& ch = context.state.channels.at(static_cast<std::size_t>(channel_));
    gain_ = ch.UniGain;
    offset_ = ch.UniOffset;
    enable_ = ch.UniEnable != 0;
}

BoxOperation::Step SaveToBoxOperation::Start()
{
    phase_ = Phase::Gain;
    packet_ = 0;
    SendCurrent();
    return Step::Continue;
}

void SaveToBoxOperation::SendCurrent()
{
    OutputReport& report = ctx_.port.report();
    switch (phase_) {
    case Phase::Gain:
        Uniformity::PutTablePacket(report, proto::cmd::UniGainPacket, gain_, packet_, std::nullopt);
        break;
    case Phase::Offset:
        Uniformity::PutTablePacket(report, proto::cmd::UniOffsetPacket, offset_, packet_, enable_);
        break;
    case Phase::Save:
        PutChannelCommand(report, proto::cmd::SaveWarpMap, static_cast<std::uint8_t>(channel_),
                          static_cast<std::uint8_t>(slot_));
        break;
    }
    ctx_.port.send();
}

bool SaveToBoxOperation::Expects(std::uint32_t code) const
{
    switch (phase_) {
    case Phase::Gain:
        return code == proto::reply::UniGainTaken;
    case Phase::Offset:
        return code == proto::reply::UniOffsetTaken;
    case Phase::Save:
        return code == proto::reply::SaveDone;
    }
    return false;
}

BoxOperation::Step SaveToBoxOperation::OnReply(const InputReport&)
{
    ++acknowledged_;
    switch (phase_) {
    case Phase::Gain:
        if (++packet_ >= Packets) {
            packet_ = 0;
            phase_ = Phase::Offset;
        }
        break;
    case Phase::Offset:
        if (++packet_ >= Packets)
            phase_ = Phase::Save;
        break;
    case Phase::Save:
        done_ = true;
        SetOutcome(OperationResult::Done, "Saved to " + SlotText());
        // The warp program line follows the confirmation before anything else goes out.
        if (confirmed_)
            confirmed_();
        return Step::Finished;
    }
    SendCurrent();
    return Step::Continue;
}

int SaveToBoxOperation::SilenceLimitMs() const
{
    return phase_ == Phase::Save ? SlotWriteSilenceMs : DefaultSilenceMs;
}

void SaveToBoxOperation::OnSilence()
{
    ctx_.ui().AppendLog("Save to Box stopped: the box did not answer");
    SetOutcome(OperationResult::Failed,
               "Save to Box: the box did not confirm — " + SlotText() + " may be unchanged", true);
}

void SaveToBoxOperation::OnAborted()
{
    SetOutcome(OperationResult::Aborted,
               "Save to Box ended: the link went down — " + SlotText() + " may be unchanged", true);
}

void SaveToBoxOperation::AfterEnd()
{
    if (done_ && announce_)
        announce_();
}

OperationProgress SaveToBoxOperation::progress() const
{
    return {"Saving CH " + std::to_string(channel_ + 1) + " to " + SlotText(), acknowledged_,
            Reports};
}

}  // namespace zevir
