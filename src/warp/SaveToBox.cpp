#include "warp/SaveToBox.h"

namespace zevir {

SaveToBox::SaveToBox(Context& context, ReplyDispatcher& dispatcher, BoxProfiles& profiles,
                     std::function<void()> sendGainPacket, std::function<void()> sendOffsetPacket)
    : ctx_(context)
    , profiles_(profiles)
    , sendGain_(std::move(sendGainPacket))
    , sendOffset_(std::move(sendOffsetPacket))
    , watchdog_([this] { OnSilence(); })
{
    dispatcher.Register(proto::reply::UniGainTaken, [this](const InputReport&) { OnGainTaken(); });
    dispatcher.Register(proto::reply::UniOffsetTaken,
                        [this](const InputReport&) { OnOffsetTaken(); });
    dispatcher.Register(proto::reply::SaveDone, [this](const InputReport&) { OnSaved(); });
}

void SaveToBox::BtnSaveMapClick(int slot)
{
    if (ctx_.state.waiting() || slot < 0 || slot >= SlotCount)
        return;
    if (!ctx_.state.connected())
        return;
    ctx_.state.SaveSlot = slot;
    ctx_.state.UploadIndex = 0;
    // The chain shares UploadIndex with the mesh upload, so point moves must
    // wait for it as they wait for a mesh upload.
    ctx_.state.LinkFlags |= link_flag::Waiting;
    running_ = true;
    sendGain_();
    watchdog_.Arm();
}

void SaveToBox::SaveWarpMap(int slot)
{
    if (ctx_.state.LinkFlags == 0)
        return;
    PutChannelCommand(ctx_.port.report(), proto::cmd::SaveWarpMap,
                      static_cast<std::uint8_t>(ctx_.state.CurrentChannel),
                      static_cast<std::uint8_t>(slot));
    ctx_.port.send();
    watchdog_.Arm();
}

void SaveToBox::OnGainTaken()
{
    // A reply of a chain that has ended sends nothing.
    if (!running_ || !ctx_.state.connected())
        return;
    ctx_.state.UploadIndex += 1;
    if (ctx_.state.UploadIndex >= UniPackets) {
        ctx_.state.UploadIndex = 0;
        sendOffset_();
    } else {
        sendGain_();
    }
    watchdog_.Arm();
}

void SaveToBox::OnOffsetTaken()
{
    if (!running_ || !ctx_.state.connected())
        return;
    ctx_.state.UploadIndex += 1;
    if (ctx_.state.UploadIndex >= UniPackets) {
        SaveWarpMap(ctx_.state.SaveSlot);
    } else {
        sendOffset_();
        watchdog_.Arm();
    }
}

void SaveToBox::OnSaved()
{
    if (!running_)
        return;
    running_ = false;
    watchdog_.Disarm();
    profiles_.SendLoadWarpProCoommamd();
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    ctx_.ui().ShowMessageDialog("Data was saved!", "ZEVIR 2");
}

void SaveToBox::Abort()
{
    running_ = false;
    watchdog_.Disarm();
}

void SaveToBox::OnSilence()
{
    if (!running_)
        return;
    Abort();
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    ctx_.ui().AppendLog("Save to Box stopped: the box did not answer");
}

}  // namespace zevir
