#include "tool/ChannelSetup.h"

#include "link/OperationRunner.h"

#include "model/ChannelDefaults.h"
#include "protocol/Format.h"
#include "warp/WarpModel.h"

namespace zevir {

ChannelSetup::ChannelSetup(Context& context, ReplyDispatcher& dispatcher, BoxCursor& cursor)
    : ctx_(context), cursor_(cursor)
{
    dispatcher.Register(proto::reply::Information,
                        [this](const InputReport& r) { SetupChannel(r); });
    dispatcher.Register(proto::reply::OutputResolution,
                        [this](const InputReport& r) { OnOutputResolution(r); });
}

void ChannelSetup::SetupChannel(const InputReport& report)
{
    ToolState& s = ctx_.state;
    s.ActiveChannelMask = 0;
    s.ModelCode = report.readU16(proto::InfoModelCodeOffset);
    int active = 0;
    int first = -1;
    for (int ch = ChannelCount - 1; ch >= 0; --ch) {
        const std::size_t at = proto::OutputResolutionOffset + 4 * static_cast<std::size_t>(ch);
        const int w = report.readU16(at);
        const int h = report.readU16(at + 2);
        if (w == 0 || h == 0)
            continue;
        s.CurrentChannel = ch;
        ResetWarpTo(w, h);
        cursor_.ShowCursor(s.ModelCode == CursorHiddenModel ? 0 : s.current().CursorVisible);
        ++active;
        s.ActiveChannelMask |= static_cast<std::uint8_t>(1u << ch);
        first = ch;
    }
    if (active > 1) {
        for (int ch = ChannelCount - 1; ch >= 0; --ch) {
            if ((s.ActiveChannelMask & (1u << ch)) == 0)
                continue;
            // The highest button is never put down: its channel is the lowest
            // active one only when it is the only one.
            const bool down = ch != ChannelCount - 1 && ch == first;
            ctx_.ui().SetChannelButton(ch, true, down);
        }
    }
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(s, ch);
    // With no channel reported the current one stays as it was, within 0..3;
    // nothing channel-specific is sent for a channel the box does not have.
    if (first < 0) {
        s.CurrentChannel &= 3;
        ctx_.ui().UpdataChannelData();
        ctx_.ui().EdgeBlendFuncEnable(report[proto::InfoEdgeBlendOffset] != 0);
        ctx_.ui().ShowLinkState();
        return;
    }
    s.CurrentChannel = first;
    ctx_.ui().UpdataChannelData();
    ctx_.ui().EdgeBlendFuncEnable(report[proto::InfoEdgeBlendOffset] != 0);
    SelectChannel(s.CurrentChannel);
    if (s.ModelCode == CursorHiddenModel)
        cursor_.ShowCursor(s.current().CursorVisible);
    ctx_.ui().ShowLinkState();
}

void ChannelSetup::ResetWarpTo(int width, int height)
{
    SetGridMode(ctx_.state, GridMode::Grid2x2);
    SetOutputResolution(ctx_.state, width, height);
    ctx_.state.current().CursorCol = 0;
    ctx_.state.current().CursorRow = 0;
    cursor_.DrawCursor();
}

void ChannelSetup::SelectChannel(int channel)
{
    if (!ctx_.state.connected())
        return;
    PutChannelCommand(ctx_.port.report(), proto::cmd::SelectChannel,
                      static_cast<std::uint8_t>(channel & 3),
                      static_cast<std::uint8_t>(ctx_.ui().VisibleTabIndex()));
    ctx_.port.send();
}

void ChannelSetup::OnOutputResolution(const InputReport& report)
{
    ToolState& s = ctx_.state;
    if (report.channel() != s.CurrentChannel)
        return;
    const std::size_t at =
        proto::ResolutionReplyOffset + 4 * static_cast<std::size_t>(s.CurrentChannel & 3);
    const int w = report.readU16(at);
    const int h = report.readU16(at + 2);
    // The warp is reset here: an upload of the old one must not be committed after it.
    if (ctx_.runner != nullptr)
        ctx_.runner->DropChannel(s.CurrentChannel & 3);
    ResetWarpTo(w, h);
    cursor_.ShowCursor(s.current().CursorVisible);
    ctx_.ui().SetOutputResText(ResolutionText(w, h));
    ctx_.ui().SetResInfo(ResolutionText(w, h));
    ctx_.ui().ShowLinkState();
}

}  // namespace zevir
