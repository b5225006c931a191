#include "persistence/BoxProfiles.h"

namespace zevir {

void BoxProfiles::RBProfileIdxClick(int tag)
{
    // Only the five radio buttons call this; keep whatever arrives in range.
    if (tag >= 0 && tag < ProfileCount)
        ctx_.state.ProfileIndex = static_cast<std::uint8_t>(tag);
}

void BoxProfiles::SendProfileCommand(std::uint32_t code)
{
    if (ctx_.state.LinkFlags == 0)
        return;
    PutChannelCommand(ctx_.port.report(), code,
                      static_cast<std::uint8_t>(ctx_.state.CurrentChannel),
                      ctx_.state.ProfileIndex);
    ctx_.port.send();
}

void BoxProfiles::BtnSaveProfileClick()
{
    SendProfileCommand(proto::cmd::SaveProfile);
}

void BoxProfiles::BtnLoadProfileClick()
{
    SendProfileCommand(proto::cmd::LoadProfile);
}

void BoxProfiles::SendLoadWarpProCoommamd(int channel)
{
    ctx_.SendTextCommand(proto::mn::LoadWarpProgram, ctx_.state.SaveSlot + WarpProgramBase,
                         Context::Ack::Awaited, channel);
}

}  // namespace zevir
