// Checked steps of the warp arithmetic: a value is rounded to float where the
// computation stores it, and a zero divisor or a non-finite stored value ends
// the computation with a WarpMathError.
#pragma once

#include <cfloat>
#include <cmath>
#include <string>

#include "warp/WarpMathError.h"

// The hot loops of the mesh computation get a copy for AVX2 beside the
// baseline one, chosen when the program loads. Plain AVX2 has no fused
// multiply-add, so both copies round exactly alike. ThreadSanitizer cannot
// run the loader's choice of copy (it runs before the sanitizer is set up).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEVIR_NO_CLONES
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZEVIR_NO_CLONES
#endif
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(ZEVIR_NO_CLONES)
#define ZEVIR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZEVIR_VECTOR_CLONES
#endif

namespace zevir::warpmath {

[[noreturn]] inline void Fault(const char* what)
{
    throw WarpMathError(what);
}

// Without a branch, so that loops checking it stay on vector registers; NaN
// compares false, so it counts as not finite.
inline bool Finite(float f)
{
    return std::fabs(f) <= FLT_MAX;
}

[[noreturn]] inline void NonFinite(const char* what)
{
    throw WarpMathError(std::string("non-finite ") + what);
}

inline float Store(double value, const char* what)
{
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) [[unlikely]]
        NonFinite(what);
    return f;
}

[[noreturn]] inline void DivisionByZero(const char* what)
{
    throw WarpMathError(std::string("division by zero: ") + what);
}

inline double Divisor(double value, const char* what)
{
    if (value == 0.0 || !std::isfinite(value)) [[unlikely]]
        DivisionByZero(what);
    return value;
}

} // namespace zevir::warpmath
