// An arithmetic fault of the warp computation: a zero divisor or a result that
// is not a finite number. It ends the computation; guarded callers catch it
// and skip the upload so the box keeps its previous tables.
#pragma once

#include <stdexcept>
#include <string>

namespace zevir {

class WarpMathError : public std::runtime_error {
  public:
    explicit WarpMathError(const std::string& cause)
        : std::runtime_error(cause)
    {
    }
};

} // namespace zevir
