// The two resets only the keyboard sends: one channel back to its defaults on
// the box, and the whole box.
#pragma once

#include "link/Context.h"

namespace zevir {

// "S00RXT+001" for the channel; nothing while the link is down.
void SendResetCommand(Context& ctx, int channel);
// Command 0x0102 with nothing but the report ID and the code.
void SendAllResetCommand(Context& ctx);

}  // namespace zevir
