// Blend zone geometry of the current channel: the width and shift of the
// zone at each side, the four corner corrections and the box's blend marker.
// Values are kept per channel and sent as TextCommands; they are never read
// back from the box.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/Context.h"
#include "warp/BoxCursor.h"

namespace zevir {

// Side codes of the blend operations.
namespace blend_side {
inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Top = 4;
inline constexpr int Bottom = 8;
} // namespace blend_side

// Corner codes of SetBiasEdge.
namespace blend_corner {
inline constexpr int TopLeft = 1;
inline constexpr int TopRight = 2;
inline constexpr int BottomLeft = 4;
inline constexpr int BottomRight = 8;
} // namespace blend_corner

class BlendZones {
  public:
    // The edge slider's minimum stands for "no blending at this side".
    static constexpr int EdgeOffPosition = 49;
    static constexpr int MinEdgeWidth = 50;
    static constexpr int MaxEdgeWidth = 800;
    static constexpr int MaxShift = 500;
    static constexpr int MaxCorner = 300;
    static constexpr int ResetPauseMs = 100;

    explicit BlendZones(Context& context)
        : ctx_(context)
        , cursor_(context)
    {
    }

    // Slider position to edge width: below 50 is off (0).
    static int EdgeWidthFromPosition(int position);

    // The change handlers' half: store a slider position, return what is kept.
    int StoreEdge(int side, int position);
    int StoreShift(int side, int position);
    int StoreCorner(int corner, int position);
    // Stored values of the current channel (0 for an unknown code).
    int Edge(int side) const;
    int Shift(int side) const;
    int Corner(int corner) const;

    void SetEdgeBlend(int side, int width);
    void SetEdgeBlendShift(int side, int shift);
    void SetBiasEdge(int corner, int value);
    void SetEdgeBlendMarker(int on);
    // The hidden marker check box: the only writer of Marker.
    void SetMarkerFlag(bool on);

    // The group resets; each sends its four commands 100 ms apart.
    void ResetEdges();
    void ResetShifts();
    void ResetCorners();

    // An edge-blend page came to the front: pattern off, cursor off, marker on.
    void EdgeBlendTabShown();

  private:

    Context& ctx_;
    BoxCursor cursor_;
};

} // namespace zevir
