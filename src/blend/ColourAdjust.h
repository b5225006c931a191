// Colour gain and offset of red, green and blue for the current channel, so
// that blended projectors match.
#pragma once

#include <cstdint>
#include <string_view>

#include "blend/BlendGamma.h"
#include "link/Context.h"

namespace zevir {

class ColourAdjust {
  public:
    static constexpr int Neutral = 50;
    static constexpr int MaxLevel = 100;
    static constexpr int ResetPauseMs = 100;

    explicit ColourAdjust(Context& context)
        : ctx_(context)
    {
    }

    // The change handlers' half; colour 0..2. Returns what is kept.
    int StoreGain(int colour, int position);
    int StoreOffset(int colour, int position);
    int Gain(int colour) const;
    int Offset(int colour) const;

    void SetColorGain(int colour, int value);
    void SetColorBias(int colour, int value);

    void ResetGains();
    void ResetOffsets();

  private:

    Context& ctx_;
};

} // namespace zevir
