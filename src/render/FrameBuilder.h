// Frames of the tool's channels. The current channel shows the tables the
// tool computed for the box; any other channel is computed here from its own
// grid, in storage of its own, without touching the tool's state.
#pragma once

#include <array>
#include <memory>

#include "render/ChannelFrame.h"

namespace zevir {

class FrameBuilder {
  public:
    FrameBuilder();
    ~FrameBuilder();

    // Valid until the next Build of the same channel or a change of `state`.
    ChannelFrame Build(const ToolState& state, int channel);

  private:
    std::array<std::unique_ptr<ToolState>, ChannelCount> scratch_;
};

} // namespace zevir
