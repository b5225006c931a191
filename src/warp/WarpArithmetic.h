// Checked steps of the warp arithmetic: a value is rounded to float where the
// computation stores it, and a zero divisor or a non-finite stored value ends
// the computation with a WarpMathError.
#pragma once

#include <cmath>
#include <string>

#include "warp/WarpMathError.h"

namespace zevir::warpmath {

[[noreturn]] inline void Fault(const char* what)
{
    throw WarpMathError(what);
}

inline float Store(double value, const char* what)
{
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) [[unlikely]]
        throw WarpMathError(std::string("non-finite ") + what);
    return f;
}

inline double Divisor(double value, const char* what)
{
    if (value == 0.0 || !std::isfinite(value)) [[unlikely]]
        throw WarpMathError(std::string("division by zero: ") + what);
    return value;
}

} // namespace zevir::warpmath
