#include "warp/SplineBatch.h"

#include <stdexcept>

namespace zevir {

namespace {

constexpr int L = SplineBatch::Lanes;

using Mask = std::int32_t;

// A lane keeps its first fault: later steps work on values it never reaches.
inline void Check(std::uint8_t* fault, const Mask* ok, SplineFault code)
{
    for (int l = 0; l < L; ++l)
        fault[l] = fault[l] != 0 ? fault[l] : (ok[l] ? 0 : static_cast<std::uint8_t>(code));
}

inline void AllSet(Mask* ok)
{
    for (int l = 0; l < L; ++l)
        ok[l] = 1;
}

// The same steps as LocalSpline::Fit with n = 17, one lane per curve.
ZEVIR_VECTOR_CLONES void FitLanes(const float (&t)[SplineBatch::Knots][L],
                                  const float (&v)[SplineBatch::Knots][L],
                                  float (&outA)[SplineBatch::Segments][L],
                                  float (&outB)[SplineBatch::Segments][L],
                                  float (&outC)[SplineBatch::Segments][L],
                                  float (&outD)[SplineBatch::Segments][L], std::uint8_t* fault)
{
    using warpmath::Finite;
    constexpr int n = SplineBatch::Knots;
    // Index k of the extended arrays lives at [k + 1], as in LocalSpline::Fit.
    float h[n + 1][L], m[n + 1][L];
    float D[n + 2][L], U[n + 2][L], Lw[n + 2][L], R[n + 2][L];
    float c[n][L];
    double den[n][L];
    Mask finite[L], nonZero[L];

    for (int l = 0; l < L; ++l)
        fault[l] = 0;
    AllSet(finite);
    AllSet(nonZero);
    for (int k = 0; k < n - 1; ++k) {
        for (int l = 0; l < L; ++l) {
            h[k + 1][l] = static_cast<float>(double(t[k + 1][l]) - t[k][l]);
            finite[l] &= Finite(h[k + 1][l]);
            nonZero[l] &= h[k + 1][l] != 0.0f;
        }
    }
    Check(fault, finite, SplineFault::KnotInterval);
    Check(fault, nonZero, SplineFault::EqualKnots);
    // A lane with a zero interval has its fault; dividing by 1 keeps it quiet.
    for (int k = 0; k < n - 1; ++k) {
        for (int l = 0; l < L; ++l) {
            const float hk = h[k + 1][l] != 0.0f ? h[k + 1][l] : 1.0f;
            m[k + 1][l] = static_cast<float>((double(v[k + 1][l]) - v[k][l]) / hk);
        }
    }
    for (int l = 0; l < L; ++l) {
        h[0][l] = h[1][l];
        h[n][l] = h[n - 1][l];
        m[0][l] = m[1][l];
        m[n][l] = m[n - 1][l];
    }

    for (int k = 0; k < n; ++k) {
        for (int l = 0; l < L; ++l) {
            D[k + 1][l] = static_cast<float>(2.0 * (double(h[k][l]) + h[k + 1][l]));
            U[k + 1][l] = h[k + 1][l];
            Lw[k + 1][l] = h[k][l];
            R[k + 1][l] = static_cast<float>(3.0 * (double(m[k + 1][l]) - m[k][l]));
        }
    }
    for (int l = 0; l < L; ++l) {
        D[0][l] = D[1][l];
        D[n + 1][l] = D[n][l];
        U[0][l] = U[1][l];
        Lw[n + 1][l] = Lw[n][l];
        R[0][l] = R[1][l];
        R[n + 1][l] = R[n][l];
    }

    Mask slopes[L], equations[L], solvable[L];
    AllSet(slopes);
    AllSet(equations);
    AllSet(solvable);
    for (int k = 0; k < n - 1; ++k)
        for (int l = 0; l < L; ++l)
            slopes[l] &= Finite(m[k + 1][l]);
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < L; ++l) {
            equations[l] &= Finite(D[k + 1][l]);
            equations[l] &= Finite(R[k + 1][l]);
        }
    for (int k = 0; k < n; ++k) {
        const int i = k + 1;
        for (int l = 0; l < L; ++l) {
            den[k][l] = double(D[i - 1][l]) * D[i][l] * D[i + 1][l] -
                        double(D[i + 1][l]) * U[i - 1][l] * Lw[i][l] -
                        double(D[i - 1][l]) * U[i][l] * Lw[i + 1][l];
            solvable[l] &= den[k][l] != 0.0;
        }
    }
    Check(fault, slopes, SplineFault::Slope);
    Check(fault, equations, SplineFault::EquationCoefficient);
    Check(fault, solvable, SplineFault::Denominator);
    for (int k = 0; k < n; ++k) {
        const int i = k + 1;
        for (int l = 0; l < L; ++l) {
            const double num = double(D[i - 1][l]) * D[i + 1][l] * R[i][l] -
                               double(D[i + 1][l]) * Lw[i][l] * R[i - 1][l] -
                               double(D[i - 1][l]) * U[i][l] * R[i + 1][l];
            const double dk = den[k][l] != 0.0 ? den[k][l] : 1.0;
            c[k][l] = static_cast<float>(num / dk);
        }
    }

    Mask second[L], coefficients[L];
    AllSet(second);
    AllSet(coefficients);
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < L; ++l)
            second[l] &= Finite(c[k][l]);
    for (int s = 0; s < n - 1; ++s) {
        for (int l = 0; l < L; ++l) {
            const float hs = h[s + 1][l] != 0.0f ? h[s + 1][l] : 1.0f;
            const float d = static_cast<float>((double(c[s + 1][l]) - c[s][l]) / (3.0 * hs));
            const float b =
                static_cast<float>(double(m[s + 1][l]) - (double(d) * hs + c[s][l]) * hs);
            outA[s][l] = v[s][l];
            outB[s][l] = b;
            outC[s][l] = c[s][l];
            outD[s][l] = d;
            coefficients[l] &= Finite(b);
            coefficients[l] &= Finite(d);
        }
    }
    Check(fault, second, SplineFault::SecondOrder);
    Check(fault, coefficients, SplineFault::Coefficient);
}

} // namespace

void SplineBatch::Fit(const float* t, const float* v, std::ptrdiff_t stride, int count)
{
    if (count < 1 || count > Lanes)
        throw std::invalid_argument("SplineBatch fits 1 to 16 curves");
    // Lanes past count repeat the last curve, so they fault only where it does.
    float T[Knots][Lanes], V[Knots][Lanes];
    for (int k = 0; k < Knots; ++k) {
        for (int l = 0; l < Lanes; ++l) {
            const std::ptrdiff_t at = k * stride + (l < count ? l : count - 1);
            T[k][l] = t[at];
            V[k][l] = v[at];
        }
    }
    FitLanes(T, V, a_, b_, c_, d_, fault_);
}

} // namespace zevir
