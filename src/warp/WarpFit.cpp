#include "warp/WarpFit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "warp/GridModes.h"
#include "warp/MapInverse.h"
#include "warp/RasterTargets.h"
#include "warp/WarpFitProblem.h"
#include "warp/WarpFitSolver.h"
#include "warp/WarpModel.h"

namespace zevir {

namespace {

// Offsets beyond this many pixels cannot show anything the tables can hold.
constexpr double OffsetLimit = 4096.0;

std::int32_t WholePixels(double v)
{
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -OffsetLimit, OffsetLimit)));
}

// Where the map shows the lattice points that the unknowns stand for: a
// grid point shows its lattice point, a corner the lattice corner.
std::vector<std::int32_t> StartingOffsets(const WarpFitProblem& problem, const WarpMap& map)
{
    const ChannelState& ch = problem.Channel();
    const int n = problem.Unknowns();
    // The unknowns run column by column over the lines they sit on.
    int columns = 0, rows = 0;
    for (int k = 0; k < n; ++k) {
        columns += problem.Row(k) == problem.Row(0);
        rows += problem.Column(k) == problem.Column(0);
    }
    std::vector<PointD> wanted(static_cast<std::size_t>(n));
    std::vector<int> unknownAt(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const auto c = static_cast<std::size_t>(problem.Column(k));
        const auto r = static_cast<std::size_t>(problem.Row(k));
        // Column-major place among the lines of the unknowns.
        const int place = problem.CornersOnly() ? (k % 2) * 2 + k / 2 : k;
        unknownAt[static_cast<std::size_t>(place)] = k;
        wanted[static_cast<std::size_t>(place)] = {double(ch.LatticeX[c]), double(ch.LatticeY[r])};
    }
    std::vector<PointD> found;
    MapInverse(map).FindGrid(wanted, columns, rows, found);
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(2 * n));
    for (std::size_t place = 0; place < found.size(); ++place) {
        const auto k = static_cast<std::size_t>(unknownAt[place]);
        offsets[2 * k] = WholePixels(found[place].x - wanted[place].x);
        offsets[2 * k + 1] = WholePixels(found[place].y - wanted[place].y);
    }
    return offsets;
}

std::int32_t TruncatedOffset(double position, std::int32_t lattice)
{
    return static_cast<std::int32_t>(
        std::trunc(std::clamp(position - lattice, -OffsetLimit, OffsetLimit)));
}

} // namespace

WarpFitResult FitWarp(const WarpMap& map, std::int32_t outputWidth, std::int32_t outputHeight,
                      const WarpFitOptions& options)
{
    if (!map.WellFormed())
        throw std::invalid_argument("warp map arrays do not match its size");
    WarpFitProblem problem(map, outputWidth, outputHeight, options.mode);

    WarpFitResult result;
    result.mode = GridModeFrom(problem.Mode());
    result.outputWidth = outputWidth;
    result.outputHeight = outputHeight;

    WarpFitSolver solver(problem);
    std::vector<std::int32_t> best;
    const int passes = std::clamp(options.maxPasses, 0, 64);
    if (!solver.Solve(StartingOffsets(problem, map), passes, best) || !problem.Compute(best))
        return result;

    result = ReadWarpFit(problem.State());
    result.computed = true;
    result.residual = problem.Targets().Residual(problem.State());
    return result;
}

WarpFitResult ReadWarpFit(const ToolState& state)
{
    WarpFitResult result;
    const ChannelState& ch = state.current();
    result.mode = GridModeFrom(ch.GridMode);
    result.outputWidth = ch.OutputWidth;
    result.outputHeight = ch.OutputHeight;
    if (result.mode == GridMode::Grid2x2) {
        result.cornerOffset = ch.CornerOffset;
        return result;
    }
    // The control points exactly; the derived ones where the computation put
    // them, truncated as a mode change keeps them.
    for (std::size_t c = 0; c < GridSize; ++c) {
        for (std::size_t r = 0; r < GridSize; ++r) {
            const PointF& p = ch.ControlGrid[c][r];
            result.gridOffset[c][r] = {TruncatedOffset(p.x, ch.LatticeX[c]),
                                       TruncatedOffset(p.y, ch.LatticeY[r])};
        }
    }
    return result;
}

void ApplyWarpFit(ToolState& state, const WarpFitResult& fit)
{
    SetGridMode(state, fit.mode);
    SetOutputResolution(state, fit.outputWidth, fit.outputHeight);
    ChannelState& ch = state.current();
    ch.GridOffset = fit.gridOffset;
    ch.CornerOffset = fit.cornerOffset;
    RenewGrid(state);
}

WarpResidual MeasureWarpResidual(const ToolState& state, const WarpMap& map)
{
    const ChannelState& ch = state.current();
    return RasterTargets(map, ch.LastMeshCol, ch.LastMeshRow).Residual(state);
}

} // namespace zevir
