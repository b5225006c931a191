// Zoom, pan and overlap of the current channel's output for a video wall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "blend/BlendZones.h"
#include "link/Context.h"
#include "link/SilenceTimer.h"
#include "videowall/WallValues.h"
#include "warp/BoxCursor.h"

namespace zevir {

class VideoWall {
  public:
    static constexpr int MaxZoom = wall_values::Zooms[Axis::Horizontal].max;
    static constexpr int MaxOverLap = wall_values::OverLaps[Side::Left].max;
    // The least time from an overlap reset line to the next one: after the
    // first line, after each of the others.
    static constexpr int FirstAckPauseMs = 50;
    static constexpr int AckPauseMs = 500;

    explicit VideoWall(Context& context)
        : ctx_(context)
        , cursor_(context)
        , zones_(context)
    {
    }
    ~VideoWall() { *self_ = nullptr; }
    VideoWall(const VideoWall&) = delete;
    VideoWall& operator=(const VideoWall&) = delete;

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
    // long) and at least a pause after it. Returns at once; the lines follow
    // by the acknowledgements and a timer. A second call meanwhile is
    // ignored.
    void ResetOverLap();
    bool resetRunning() const { return reset_.running; }

    // The page came to the front: pattern off, cursor off, marker off.
    void VideoWallTabShown();

  private:
    // Sends the reset's next line; with none left, or the lines held behind
    // a project push, the reset ends.
    void SendNextResetLine();
    // The line has been acknowledged (or its wait ended) and its pause is over.
    void ResetLineDone();

    Context& ctx_;
    BoxCursor cursor_;
    BlendZones zones_;
    struct OverLapReset {
        bool running = false;
        int channel = 0;
        std::size_t next = 0; // index into the sides, in sending order
        bool acked = false;
        bool paused = false;
        // Told apart from a reset's earlier lines by their handlers.
        int line = 0;
        std::unique_ptr<SilenceTimer> pause;
    };
    OverLapReset reset_;
    // Shared with the acknowledgement handlers, which the runner may keep
    // longer than this object lives.
    std::shared_ptr<VideoWall*> self_ = std::make_shared<VideoWall*>(this);
};

} // namespace zevir
