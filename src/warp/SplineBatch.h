// LocalSpline::Fit over 17 knots for up to 16 curves at once. Its arrays run
// knot by knot with the curves side by side, so that every step of the fit
// runs across the curves on vector registers; each curve gets the same
// coefficients, rounded the same way, as LocalSpline::Fit gives it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "warp/LocalSpline.h"

namespace zevir {

class SplineBatch {
  public:
    static constexpr int Lanes = 16;
    static constexpr int Knots = LocalSpline::MaxKnots;
    static constexpr int Segments = LocalSpline::MaxSegments;

    // Fits curves 0..count-1 (1 <= count <= 16): curve l has knot k at
    // t[k * stride + l] and its value at v[k * stride + l]. A curve that
    // LocalSpline::Fit would refuse gets a fault instead of an exception.
    void Fit(const float* t, const float* v, std::ptrdiff_t stride, int count);

    // The first fault LocalSpline::Fit would have thrown for curve l.
    SplineFault fault(int l) const { return static_cast<SplineFault>(fault_[Lane(l)]); }

    SplineSegment segment(int s, int l) const
    {
        const unsigned i = static_cast<unsigned>(s) % Segments;
        const unsigned j = Lane(l);
        return {a_[i][j], b_[i][j], c_[i][j], d_[i][j]};
    }

  private:
    static unsigned Lane(int l) { return static_cast<unsigned>(l) % Lanes; }

    float a_[Segments][Lanes];
    float b_[Segments][Lanes];
    float c_[Segments][Lanes];
    float d_[Segments][Lanes];
    std::uint8_t fault_[Lanes];
};

} // namespace zevir
