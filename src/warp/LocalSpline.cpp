#include "warp/LocalSpline.h"

#include <stdexcept>

#include "warp/WarpArithmetic.h"

namespace zevir {

using warpmath::Divisor;
using warpmath::Store;

void LocalSpline::Fit(const float* t, const float* v, int n)
{
    if (n < 2 || n > MaxKnots)
        throw std::invalid_argument("LocalSpline needs 2 to 17 knots");

    // Index k of the extended arrays lives at [k + 1], so [0] is the copy at
    // k = -1 and [n + 1] the copy at k = n.
    float h[MaxKnots + 1], m[MaxKnots + 1];
    float D[MaxKnots + 2], U[MaxKnots + 2], L[MaxKnots + 2], R[MaxKnots + 2];
    float c[MaxKnots];

    for (int k = 0; k < n - 1; ++k) {
        h[k + 1] = Store(double(t[k + 1]) - t[k], "spline knot interval");
        m[k + 1] = Store((double(v[k + 1]) - v[k]) /
                             Divisor(h[k + 1], "two equal neighbouring spline knots"),
                         "spline slope");
    }
    h[0] = h[1];
    h[n] = h[n - 1];
    m[0] = m[1];
    m[n] = m[n - 1];

    for (int k = 0; k < n; ++k) {
        D[k + 1] = Store(2.0 * (double(h[k]) + h[k + 1]), "spline diagonal");
        U[k + 1] = h[k + 1];
        L[k + 1] = h[k];
        R[k + 1] = Store(3.0 * (double(m[k + 1]) - m[k]), "spline right-hand side");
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
        const double num = double(D[i - 1]) * D[i + 1] * R[i] - double(D[i + 1]) * L[i] * R[i - 1] -
                           double(D[i - 1]) * U[i] * R[i + 1];
        const double den = double(D[i - 1]) * D[i] * D[i + 1] - double(D[i + 1]) * U[i - 1] * L[i] -
                           double(D[i - 1]) * U[i] * L[i + 1];
        c[k] = Store(num / Divisor(den, "zero denominator in the local spline solve"),
                     "spline second-order coefficient");
    }

    for (int s = 0; s < n - 1; ++s) {
        const float hs = h[s + 1];
        SplineSegment& out = seg_[s];
        out.a = v[s];
        out.c = c[s];
        out.d = Store((double(c[s + 1]) - c[s]) / Divisor(3.0 * hs, "zero spline knot interval"),
                      "spline third-order coefficient");
        out.b =
            Store(double(m[s + 1]) - (double(out.d) * hs + c[s]) * hs, "spline slope coefficient");
    }
    segments_ = n - 1;
}

} // namespace zevir
