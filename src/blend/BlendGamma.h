// The gamma curve of the blend zones (transition, gain and offset) and the
// black-level offsets inside and outside the zones, for the current channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/Context.h"

namespace zevir {

// Colour codes of the colour operations.
namespace colour {
inline constexpr int Red = 0;
inline constexpr int Green = 1;
inline constexpr int Blue = 2;
} // namespace colour

class BlendGamma {
  public:
    enum class Gamma { Transition, Gain };

    static constexpr int DefaultTrans = 22;
    static constexpr int DefaultGain = 50;
    static constexpr int DefaultBias = 22;
    static constexpr int MaxLevel = 100;
    // The box needs this long to apply a gamma line before the next one.
    static constexpr int GammaPauseMs = 100;
    static constexpr int ResetGapMs = 500;
    static constexpr int OffsetResetPauseMs = 100;

    explicit BlendGamma(Context& context)
        : ctx_(context)
    {
    }

    // Tenths as the box reads them: "2.2", "0.9", "3.0" (always a point).
    static std::string TenthsText(int tenths);

    // The change handlers' half.
    void StoreGammaTrans(int position);
    void StoreGammaGain(int position);
    void StoreBias(int position);
    // area: transition when not 0; colour 0..2. Returns what is kept.
    int StoreOffset(int area, int colour, int position);
    int Offset(int area, int colour) const;

    void SetEdgeBlendGamma(Gamma which, int value);
    void SetEdgeBlendBias(int value);
    void SetEdgeBlendOffset(int area, int colour, int value);

    void ResetGamma();
    void ResetNonTransOffsets();
    void ResetTransOffsets();

  private:
    void SendTenths(std::string_view mnemonic, int tenths);
    void SendNumber(std::string_view mnemonic, int value);

    Context& ctx_;
};

} // namespace zevir
