// The defaults a channel starts from and returns to on a reset.
#pragma once

#include "model/ToolState.h"
#include "protocol/Protocol.h"

namespace zevir {

// Sets every field of the channel that has a default; the warp model, the
// pattern, the resolutions and the warp cursor keep their values.
void InitData(ToolState& state, int channel);

// Gain 8191 and offset 0 at every uniformity point of the channel.
void InitUniformityTables(ChannelState& ch);

inline constexpr std::int32_t UniGainUnity = proto::UniGainUnity;

}  // namespace zevir
