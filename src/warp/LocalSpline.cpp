#include "warp/LocalSpline.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "warp/WarpArithmetic.h"

namespace zevir {

namespace {

using warpmath::Finite;

// The fit checks a whole step at once so its loops stay branch-free; the
// first failing step names the fault.
inline void Require(bool ok, SplineFault fault)
{
    if (!ok) [[unlikely]]
        warpmath::Fault(SplineFaultText(fault));
}

inline bool AllFinite(const float* x, int n)
{
    bool ok = true;
    for (int k = 0; k < n; ++k)
        ok &= Finite(x[k]);
    return ok;
}

} // namespace

const char* SplineFaultText(SplineFault fault)
{
    switch (fault) {
    case SplineFault::None:
        break;
    case SplineFault::KnotInterval:
        return "non-finite spline knot interval";
    case SplineFault::EqualKnots:
        return "division by zero: two equal neighbouring spline knots";
    case SplineFault::Slope:
        return "non-finite spline slope";
    case SplineFault::EquationCoefficient:
        return "non-finite spline equation coefficient";
    case SplineFault::Denominator:
        return "division by zero: zero denominator in the local spline solve";
    case SplineFault::SecondOrder:
        return "non-finite spline second-order coefficient";
    case SplineFault::Coefficient:
        return "non-finite spline coefficient";
    }
    return "";
}

void LocalSpline::Fit(const float* t, const float* v, int n)
{
    if (n < 2 || n > MaxKnots)
        throw std::invalid_argument("LocalSpline needs 2 to 17 knots");

    // Index k of the extended arrays lives at [k + 1], so [0] is the copy at
    // k = -1 and [n + 1] the copy at k = n.
    float h[MaxKnots + 1], m[MaxKnots + 1];
    float D[MaxKnots + 2], U[MaxKnots + 2], L[MaxKnots + 2], R[MaxKnots + 2];
    float c[MaxKnots];
    double den[MaxKnots];
    bool nonZero = true;

    // Divisors are checked before they divide; whether the values are finite
    // is checked once at the end, step by step, since a value that is not
    // finite stays so in the steps after it.
    for (int k = 0; k < n - 1; ++k) {
        h[k + 1] = static_cast<float>(double(t[k + 1]) - t[k]);
        nonZero &= h[k + 1] != 0.0f;
    }
    Require(AllFinite(h + 1, n - 1), SplineFault::KnotInterval);
    Require(nonZero, SplineFault::EqualKnots);
    for (int k = 0; k < n - 1; ++k)
        m[k + 1] = static_cast<float>((double(v[k + 1]) - v[k]) / h[k + 1]);
    h[0] = h[1];
    h[n] = h[n - 1];
    m[0] = m[1];
    m[n] = m[n - 1];

    for (int k = 0; k < n; ++k) {
        D[k + 1] = static_cast<float>(2.0 * (double(h[k]) + h[k + 1]));
        U[k + 1] = h[k + 1];
        L[k + 1] = h[k];
        R[k + 1] = static_cast<float>(3.0 * (double(m[k + 1]) - m[k]));
    }
    D[0] = D[1];
    D[n + 1] = D[n];
    U[0] = U[1];
    L[n + 1] = L[n];
    R[0] = R[1];
    R[n + 1] = R[n];

    // Each c[k] solves equations k-1, k, k+1 on its own, with c[k-2] = c[k+2] = 0.
    for (int k = 0; k < n; ++k) {
        const int i = k + 1;
        den[k] = double(D[i - 1]) * D[i] * D[i + 1] - double(D[i + 1]) * U[i - 1] * L[i] -
                 double(D[i - 1]) * U[i] * L[i + 1];
        nonZero &= den[k] != 0.0;
    }
    Require(AllFinite(m + 1, n - 1), SplineFault::Slope);
    Require(AllFinite(D + 1, n) && AllFinite(R + 1, n), SplineFault::EquationCoefficient);
    Require(nonZero, SplineFault::Denominator);
    for (int k = 0; k < n; ++k) {
        const int i = k + 1;
        const double num = double(D[i - 1]) * D[i + 1] * R[i] - double(D[i + 1]) * L[i] * R[i - 1] -
                           double(D[i - 1]) * U[i] * R[i + 1];
        c[k] = static_cast<float>(num / den[k]);
    }

    // h[s] is finite and not zero here, so 3 h[s] is a safe divisor.
    float bd[2 * MaxSegments];
    for (int s = 0; s < n - 1; ++s) {
        const float hs = h[s + 1];
        SplineSegment& out = seg_[s];
        out.a = v[s];
        out.c = c[s];
        out.d = static_cast<float>((double(c[s + 1]) - c[s]) / (3.0 * hs));
        out.b = static_cast<float>(double(m[s + 1]) - (double(out.d) * hs + c[s]) * hs);
        bd[2 * s] = out.b;
        bd[2 * s + 1] = out.d;
    }
    Require(AllFinite(c, n), SplineFault::SecondOrder);
    Require(AllFinite(bd, 2 * (n - 1)), SplineFault::Coefficient);
    segments_ = n - 1;
}

} // namespace zevir
