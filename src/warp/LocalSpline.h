// A piecewise cubic through up to 17 knots whose second-order coefficients
// come from a local 3 x 3 solve of the cubic-spline equations around each
// knot, not from a full tridiagonal solve. Every stored intermediate is a
// float; each expression is evaluated in double and rounded where stored.
#pragma once

#include <array>

namespace zevir {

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
    const SplineSegment& segment(int s) const { return seg_[static_cast<unsigned>(s) % MaxSegments]; }

    // Segment s at offset u from its first knot; u may lie outside the
    // segment (extrapolation). Throws WarpMathError on a non-finite value.
    float Evaluate(int s, double u) const { return EvaluateSegment(segment(s), u); }

    static float EvaluateSegment(const SplineSegment& seg, double u);

    // The first s in 0..15 with p < t[s + 1], else 15; t has 17 entries.
    static int FindSegment(const float* t, double p)
    {
        for (int s = 0; s < MaxSegments; ++s)
            if (p < t[s + 1])
                return s;
        return MaxSegments - 1;
    }

private:
    std::array<SplineSegment, MaxSegments> seg_{};
    int segments_ = 0;
};

}  // namespace zevir
