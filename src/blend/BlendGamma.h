// The gamma curve of the blend zones (transition, gain and offset) and the
// black-level offsets inside and outside the zones, for the current channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "blend/BlendValues.h"
#include "link/Context.h"

namespace zevir {

class BlendGamma {
  public:
    using Gamma = GammaLine;

    static constexpr int DefaultTrans = blend_values::Gamma[GammaLine::Transition].start;
    static constexpr int DefaultGain = blend_values::Gamma[GammaLine::Gain].start;
    static constexpr int DefaultBias = blend_values::Gamma[GammaLine::Bias].start;
    // The box needs this long to apply a gamma line before the next one.
    static constexpr int GammaPauseMs = 100;
    static constexpr int ResetGapMs = 500;

    explicit BlendGamma(Context& context)
        : ctx_(context)
    {
    }

    // Tenths as the box reads them: "2.2", "0.9", "3.0" (always a point).
    static std::string TenthsText(int tenths);

    // The change handlers' half.
    void StoreGamma(Gamma which, int position);
    void StoreGammaTrans(int position) { StoreGamma(Gamma::Transition, position); }
    int GammaValue(Gamma which) const;
    // Returns what is kept.
    int StoreOffset(BlendArea area, Colour colour, int position);
    int Offset(BlendArea area, Colour colour) const;

    // Any of the three lines; Bias as SetEdgeBlendBias sends it.
    void SetEdgeBlendGamma(Gamma which, int value);
    void SetEdgeBlendBias(int value);
    void SetEdgeBlendOffset(BlendArea area, Colour colour, int value);
    // The three offsets of one area with the rows' gaps, from the channel's fields.
    void SendOffsets(BlendArea area);

    void ResetGamma();
    void ResetNonTransOffsets();
    void ResetTransOffsets();

  private:
    void ResetOffsets(BlendArea area);
    void SendTenths(std::string_view mnemonic, int tenths);
    void SendNumber(std::string_view mnemonic, int value);

    Context& ctx_;
};

} // namespace zevir
