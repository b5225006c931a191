// One mesh table sampled line by line. A mesh line (a mesh column of the Y
// table, a mesh row of the X table) is crossed by the 17 grid curves of the
// other direction; the displacement curve through those crossings gives the
// line's entries. The crossings of every line and the displacement curves of
// 16 lines are computed together on vector registers, each rounded as the
// line-by-line computation rounds it; a fault still stops the table at the
// line, and with the text, where that computation would have stopped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/ChannelState.h"
#include "warp/LocalSpline.h"
#include "protocol/MeshTable.h"
#include "warp/SplineBatch.h"

namespace zevir {

class MeshLineSampler {
  public:
    struct Table {
        // Entry k of line i goes to words[i * lineStride + k * entryStride].
        std::uint16_t* words = nullptr;
        std::ptrdiff_t lineStride = 0;
        std::ptrdiff_t entryStride = 0;
        // Limited to MaxLines - 1 and MaxEntries - 1; below 0 nothing is sampled.
        int lastLine = 0;
        int lastEntry = 0;
        float high = 0.0f;
        // Named in the fault of a displacement that is not finite.
        const char* displacement = "";
    };

    static constexpr int MaxLines = 128;
    static constexpr int MaxEntries = 128;

    using CurveSegments = std::array<SplineSegment, LocalSpline::MaxSegments>;

    // curves[n] is grid curve n over knots[n], the positions where it crosses
    // the grid lines; line i lies at 16 i and lattice[n] is where grid curve
    // n belongs on it. Throws WarpMathError on a fault; the lines before the
    // one it stopped at are written.
    void Sample(const CurveSegments* curves, const float (*knots)[GridSize],
                const std::int32_t* lattice, const Table& table);

  private:
    // What ended line i before its fit: 0 none, 1 a crossing, 2 a displacement.
    std::uint8_t early_[MaxLines];
    // [n][i]: where grid curve n crosses line i, and the displacement there.
    float cross_[GridSize][MaxLines];
    float shift_[GridSize][MaxLines];
    SplineBatch batch_;
};

} // namespace zevir
