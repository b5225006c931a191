// A piecewise cubic through up to 17 knots whose second-order coefficients
// come from a local 3 x 3 solve of the cubic-spline equations around each
// knot, not from a full tridiagonal solve. Every stored intermediate is a
// float; each expression is evaluated in double and rounded where stored.
#pragma once

#include <array>
#include <cstdint>

#include "warp/WarpArithmetic.h"

namespace zevir {

// The faults of a fit, in the order the fit checks for them.
enum class SplineFault : std::uint8_t {
    None,
    KnotInterval,
    EqualKnots,
    Slope,
    EquationCoefficient,
    Denominator,
    SecondOrder,
    Coefficient,
};

// The WarpMathError text of a fault.
const char* SplineFaultText(SplineFault fault);

struct SplineSegment {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

class LocalSpline {
  public:
    static constexpr int MaxKnots = 17;
    static constexpr int MaxSegments = MaxKnots - 1;

    // Fits n knots t[0..n-1] (2 <= n <= 17) with values v[0..n-1]. Throws
    // WarpMathError on equal neighbouring knots, a zero denominator or a
    // result that is not finite; throws std::invalid_argument for a bad n.
    void Fit(const float* t, const float* v, int n);

    int segmentCount() const { return segments_; }
    const SplineSegment& segment(int s) const
    {
        return seg_[static_cast<unsigned>(s) % MaxSegments];
    }

    // Segment s at offset u from its first knot; u may lie outside the
    // segment (extrapolation). Throws WarpMathError on a non-finite value.
    float Evaluate(int s, double u) const { return EvaluateSegment(segment(s), u); }

    // u is stored as a float first, then u^2 and u^3 each stored, then the
    // value ((b u + a) + c u^2) + d u^3 stored.
    static float EvaluateSegment(const SplineSegment& seg, double u)
    {
        const float uf = static_cast<float>(u);
        const float u2 = static_cast<float>(double(uf) * uf);
        const float u3 = static_cast<float>(double(u2) * uf);
        return warpmath::Store(((double(seg.b) * uf + seg.a) + double(seg.c) * u2) +
                                   double(seg.d) * u3,
                               "spline value");
    }

    // The first s in 0..15 with p < t[s + 1], else 15; t has 17 entries.
    static int FindSegment(const float* t, double p)
    {
        for (int s = 0; s < MaxSegments; ++s)
            if (p < t[s + 1])
                return s;
        return MaxSegments - 1;
    }

    static bool StrictlyIncreasing(const float* t)
    {
        for (int k = 0; k < MaxKnots - 1; ++k)
            if (!(t[k] < t[k + 1]))
                return false;
        return true;
    }

  private:
    std::array<SplineSegment, MaxSegments> seg_{};
    int segments_ = 0;
};

// FindSegment for positions that never decrease between calls. Over strictly
// increasing knots the answer never decreases either, so the search goes on
// from the last answer; other knots get the full search from segment 0.
class SegmentCursor {
  public:
    explicit SegmentCursor(const float* t)
        : t_(t)
        , increasing_(LocalSpline::StrictlyIncreasing(t))
    {
    }
    SegmentCursor() = default;

    int Find(double p)
    {
        if (!increasing_)
            return LocalSpline::FindSegment(t_, p);
        while (s_ < LocalSpline::MaxSegments - 1 && !(p < t_[s_ + 1]))
            ++s_;
        return s_;
    }

  private:
    const float* t_ = nullptr;
    bool increasing_ = false;
    int s_ = 0;
};

} // namespace zevir
