// Fits the control points of one channel to a warp measured or planned
// elsewhere: a map from output pixels to positions of the unwarped picture.
//
// Units: positions of the unwarped picture are in the pixels the mesh tables
// use (the tables hold sixteenths of them): the identity map sends output
// pixel (x, y) to (x, y). The tables sample the map at the raster points
// (16 i, 16 j); the fit makes CalcWarpTable's tables at those points as close
// as it can to the map, and every table it judges comes from CalcWarpTable
// itself, so the tables the box gets from the fitted points are exactly the
// ones the residual describes.
//
// The tables are not linear in the points: they hold the inverse of the warp
// (where the grid curves cross each raster line, then a curve through those
// crossings), and the keystone rounds every work grid point to a whole
// pixel. The fit therefore works in whole pixels of the work grid and
// measures how the tables answer a one-pixel move; a point's move changes
// only the entries within three grid lines of it. The rounding alone leaves
// about a quarter pixel per coordinate between the grid lines, which bounds
// how close any set of points comes to a smooth map.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/ChannelState.h"
#include "model/ToolState.h"
#include "protocol/Codes.h"
#include "warp/WarpMap.h"

namespace zevir {

// How far the tables lie from a map over the raster points where the map is
// known, in pixels (Euclidean distance between the table's position, read
// from its sixteenths, and the map's). An out-of-picture entry counts with
// its out-of-picture value.
struct WarpResidual {
    double rms = 0.0;
    double max = 0.0;
    // The output pixel of the raster point with the largest distance.
    int maxAtX = 0;
    int maxAtY = 0;
    // Raster points compared; 0 when the map is known at none of them (then
    // rms and max are 0).
    int points = 0;
};

struct WarpFitOptions {
    GridMode mode = GridMode::Grid17x17;
    // Bound on the refinement passes; every pass is one bounded sweep.
    int maxPasses = 8;
};

struct WarpFitResult {
    GridMode mode = GridMode::Grid17x17;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
    // Offsets from the lattice of that resolution, as a setting file keeps
    // them: exact for the control points; derived points hold where the
    // computation puts them, truncated toward zero as a mode change does.
    // In mode 2x2 the grid stays on the lattice and the corners carry the fit;
    // in every other mode the corners stay on the lattice corners.
    Grid<Offset> gridOffset{};
    std::array<Offset, CornerCount> cornerOffset{};
    // Of the tables CalcWarpTable computes from the points above.
    WarpResidual residual;
    // False when the computation failed even on the lattice grid (nothing
    // usable: the offsets are zero and residual.points is 0).
    bool computed = false;
};

// Fits one channel of the given output resolution (1..1984 x 1..1232, what
// the tables hold) to the map. Throws std::invalid_argument for a resolution
// out of that range or a map whose arrays do not match its size. Never loops
// unbounded: a map no grid of the mode can follow (a fold, a tear) is fitted
// as well as it goes and the residual says how well that is.
WarpFitResult FitWarp(const WarpMap& map, std::int32_t outputWidth, std::int32_t outputHeight,
                      const WarpFitOptions& options = {});

// The current channel's warp as a fit gives it (mode, resolution, offsets;
// not computed, no residual): what ApplyWarpFit puts back.
WarpFitResult ReadWarpFit(const ToolState& state);

// Puts a fit into the current channel as Load Setting puts a stored warp:
// mode, resolution (lattice and identity tables), offsets, RenewGrid. The
// caller runs CalcWarpTable (and the upload) afterwards.
void ApplyWarpFit(ToolState& state, const WarpFitResult& fit);

// The residual of the tables in state.MeshX and state.MeshY, as computed for
// the current channel, against the map.
WarpResidual MeasureWarpResidual(const ToolState& state, const WarpMap& map);

} // namespace zevir
