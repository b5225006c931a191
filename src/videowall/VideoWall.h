// Zoom, pan and overlap of the current channel's output for a video wall.
#pragma once

#include <cstdint>
#include <string_view>

#include "blend/BlendZones.h"
#include "link/Context.h"
#include "videowall/WallValues.h"
#include "warp/BoxCursor.h"

namespace zevir {

class VideoWall {
  public:
    static constexpr int MaxZoom = wall_values::Zooms[Axis::Horizontal].max;
    static constexpr int MaxOverLap = wall_values::OverLaps[Side::Left].max;
    // Pauses between looks at the acknowledgement of an overlap reset line.
    static constexpr int FirstAckPauseMs = 50;
    static constexpr int AckPauseMs = 500;

    explicit VideoWall(Context& context)
        : ctx_(context)
        , cursor_(context)
        , zones_(context)
    {
    }

    // The change handlers' half. A zoom change puts the pan of its axis back to 0.
    int StoreZoom(Axis axis, int position);
    int StorePan(Axis axis, int position);
    int StoreOverLap(Side side, int position);
    int Zoom(Axis axis) const;
    int Pan(Axis axis) const;
    int OverLap(Side side) const;

    void SendZoomCoommamd(Axis axis, int value);
    void SendPanCoommamd(Axis axis, int value);
    void SendOverLapCoommamd(Side side, int value);

    // Sets the four overlaps to 0 and sends them left, right, top, bottom,
    // each after the box has taken the one before (or has stayed silent too
    // long). Events are handled while it waits; a second call meanwhile is
    // ignored.
    void ResetOverLap();
    bool resetRunning() const { return resetRunning_; }

    // The page came to the front: pattern off, cursor off, marker off.
    void VideoWallTabShown();

  private:
    // Sends one overlap line and waits, handling events, until the box has
    // acknowledged it or the wait for it has ended (silence, link down).
    void SendOverLapAndWait(int channel, Side side, int pauseMs);

    Context& ctx_;
    BoxCursor cursor_;
    BlendZones zones_;
    bool resetRunning_ = false;
};

} // namespace zevir
