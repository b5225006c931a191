// What the box must show while the camera looks, and how it is put back:
// each channel on the identity tables with blending, uniformity, cursor and
// test pattern off and the video wall at its defaults; afterwards every value
// the tool holds for the channel, sent again with the subsystems' senders.
#pragma once

#include <optional>
#include <utility>

#include "alignrun/BoxStepQueue.h"
#include "tool/Tool.h"

namespace zevir {

class AlignBoxState {
  public:
    using MeshTables = std::pair<MeshTable, MeshTable>;

    AlignBoxState(Tool& tool, BoxStepQueue& queue)
        : tool_(tool)
        , queue_(queue)
    {
    }

    // Queues the changes that make `channel` ready for the camera.
    void QueuePrepare(int channel);
    // Queues what puts the channel's tool values back into the box: its
    // tables from its warp, blend widths, uniformity, cursor, pattern and
    // video wall. `tables`: the channel's tables when they have been worked
    // out already (else they are computed from its warp when the step runs).
    void QueueRestore(int channel, std::optional<MeshTables> tables = std::nullopt);

  private:
    // Runs `send` with the current channel at `channel`; the window's channel
    // is back as it was before the step returns.
    void OnChannel(int channel, const std::function<void()>& send);
    void QueueTables(int channel, bool identity, std::optional<MeshTables> tables);

    Tool& tool_;
    BoxStepQueue& queue_;
};

} // namespace zevir
