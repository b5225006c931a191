#include "link/ResetCommands.h"

namespace zevir {

void SendResetCommand(Context& ctx, int channel)
{
    if (ctx.state.LinkFlags == 0)
        return;
    PutTextCommand(ctx.port.report(), static_cast<std::uint8_t>(channel & 3),
                   proto::mn::ResetChannel, 1);
    ctx.port.send();
}

void SendAllResetCommand(Context& ctx)
{
    BeginCommand(ctx.port.report(), proto::cmd::ResetAll);
    ctx.port.send();
}

}  // namespace zevir
