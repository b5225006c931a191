// Colour gain and offset of red, green and blue for the current channel, so
// that blended projectors match.
#pragma once

#include <cstdint>
#include <string_view>

#include "blend/BlendValues.h"
#include "link/Context.h"

namespace zevir {

class ColourAdjust {
  public:
    static constexpr int Neutral = 50;

    explicit ColourAdjust(Context& context)
        : ctx_(context)
    {
    }

    // The change handlers' half. Returns what is kept.
    int StoreGain(Colour colour, int position);
    int StoreOffset(Colour colour, int position);
    int Gain(Colour colour) const;
    int Offset(Colour colour) const;

    void SetColorGain(Colour colour, int value);
    void SetColorBias(Colour colour, int value);
    // The three gains, then the three offsets, from the channel's fields with the rows' gaps.
    void SendGains();
    void SendOffsets();

    void ResetGains();
    void ResetOffsets();

  private:

    Context& ctx_;
};

} // namespace zevir
