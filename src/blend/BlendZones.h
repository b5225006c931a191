// Blend zone geometry of the current channel: the width and shift of the
// zone at each side, the four corner corrections and the box's blend marker.
// Values are kept per channel and sent as TextCommands; they are never read
// back from the box.
#pragma once

#include <cstdint>
#include <string_view>

#include "blend/BlendValues.h"
#include "link/Context.h"
#include "warp/BoxCursor.h"

namespace zevir {

class BlendZones {
  public:
    // The edge slider's minimum stands for "no blending at this side".
    static constexpr int EdgeOffPosition = blend_values::EdgeOff;
    static constexpr int MinEdgeWidth = EdgeOffPosition + 1;
    static constexpr int MaxEdgeWidth = blend_values::Edges[Side::Left].max;

    explicit BlendZones(Context& context)
        : ctx_(context)
        , cursor_(context)
    {
    }

    // Slider position to edge width: below 50 is off (0).
    static int EdgeWidthFromPosition(int position);

    // The change handlers' half: store a slider position, return what is kept.
    int StoreEdge(Side side, int position);
    int StoreShift(Side side, int position);
    int StoreCorner(zevir::Corner corner, int position);
    // Stored values of the current channel.
    int Edge(Side side) const;
    int Shift(Side side) const;
    int Corner(zevir::Corner corner) const;

    void SetEdgeBlend(Side side, int width);
    void SetEdgeBlendShift(Side side, int shift);
    void SetBiasEdge(zevir::Corner corner, int value);
    // A group from the channel's fields, with the rows' gaps.
    void SendEdges();
    void SendShifts();
    void SendCorners();
    void SetEdgeBlendMarker(int on);
    // The hidden marker check box: the only writer of Marker.
    void SetMarkerFlag(bool on);

    // The group resets; each sends its four commands with the rows' gaps.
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
