// Zoom, pan and overlap of the current channel's output for a video wall.
#pragma once

#include <cstdint>
#include <string_view>

#include "blend/BlendZones.h"
#include "link/Context.h"
#include "warp/BoxCursor.h"

namespace zevir {

namespace wall_axis {
inline constexpr int Horizontal = 0;
inline constexpr int Vertical = 1;
} // namespace wall_axis

namespace wall_side {
inline constexpr int Left = 0;
inline constexpr int Right = 1;
inline constexpr int Top = 2;
inline constexpr int Bottom = 3;
} // namespace wall_side

class VideoWall {
  public:
    static constexpr int MaxZoom = 14;
    static constexpr int MaxOverLap = 900;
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
    int StoreZoom(int axis, int position);
    int StorePan(int axis, int position);
    int StoreOverLap(int side, int position);
    int Zoom(int axis) const;
    int Pan(int axis) const;
    int OverLap(int side) const;

    void SendZoomCoommamd(int axis, int value);
    void SendPanCoommamd(int axis, int value);
    void SendOverLapCoommamd(int side, int value);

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
    void SendOverLapAndWait(int channel, int side, int pauseMs);

    Context& ctx_;
    BoxCursor cursor_;
    BlendZones zones_;
    bool resetRunning_ = false;
};

} // namespace zevir
