// Turns the warp state of the current channel into the X and Y mesh tables:
// derives the non-control grid points, applies the keystone into the work
// grid, fits a LocalSpline through every grid row and column and samples the
// inverse warp on the 16-pixel raster.
#pragma once

#include <cstdint>

#include "model/ToolState.h"
#include "warp/LocalSpline.h"
#include "protocol/MeshTable.h"
#include "warp/MeshLineSampler.h"

namespace zevir {

// Entry values the box reads as "outside the picture", and the clamp limits.
inline constexpr float MeshLowLimit = -1024.0f;
inline constexpr float MeshXHighLimit = 3068.0f;
inline constexpr float MeshYHighLimit = 3071.0f;

// The stored word of a mesh value in sixteenths of a pixel: the value is
// clamped to -1024..high (NaN to -1024), then the low 16 bits of
// trunc(value * 16 + 0.5) are taken.
inline std::uint16_t EncodeMeshValue(float value, float high = MeshYHighLimit)
{
    const float v = value >= MeshLowLimit ? (value <= high ? value : high) : MeshLowLimit;
    // The integer conversion truncates toward zero, like trunc.
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(double(v) * 16.0 + 0.5));
}

class WarpCalculator {
  public:
    // Recomputes ControlGrid's derived points, WorkGrid, MeshX and MeshY of
    // the current channel. Throws WarpMathError on an arithmetic fault; what
    // was written before the fault stays.
    void Calculate(ToolState& state);

  private:
    void FillDerivedPoints(ChannelState& ch);
    void ApplyKeystone(const ChannelState& ch, Grid<PointF>& work);
    void FitGridCurves(const Grid<PointF>& work);
    // Per mesh column: where the grid rows cross it, its y-displacement curve
    // and its Y entries; per mesh row the same for x and the X entries.
    void SampleColumns(const ChannelState& ch, int lastCol, int lastRow, MeshTable& meshY);
    void SampleRows(const ChannelState& ch, int lastCol, int lastRow, MeshTable& meshX);

    static constexpr int N = GridSize;

    using CurveSegments = MeshLineSampler::CurveSegments;

    // Row r: the x of work grid row r and the segments of y over x through
    // them; column c: the y of work grid column c and x over y.
    float rowKnot_[N][N];
    float colKnot_[N][N];
    CurveSegments rowCurve_[N];
    CurveSegments colCurve_[N];
    MeshLineSampler sampler_;
};

// One computation with working storage on the stack: no heap use per call.
void CalcWarpTable(ToolState& state);

} // namespace zevir
