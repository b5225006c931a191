#include "warp/WarpCalculator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "warp/GridModes.h"
#include "warp/SplineBatch.h"
#include "warp/WarpArithmetic.h"

namespace zevir {

using warpmath::Divisor;
using warpmath::Store;

namespace {

// ((k * at b) + ((j - k) * at a)) / j, stored.
float Interpolate(int k, int j, float atA, float atB)
{
    return Store((double(k) * atB + double(j - k) * atA) / j, "interpolated grid point");
}

// Positions of the control lines of one axis, in increasing order.
int ControlLines(const std::uint8_t* mask, int* lines)
{
    int n = 0;
    for (int k = 0; k < GridSize; ++k)
        if (mask[k])
            lines[n++] = k;
    return n;
}

// The keystone transform of the work grid, its coefficients as stored.
struct KeystoneMap {
    double W, H, x0, y0;
    float g, gh, g0, px, qx, py, qy;
};

// Maps points 0..count-1 in place to their rounded keystone positions and
// notes what would stop the computation at each: 0 nothing, 1 an input that
// is not finite, 2 a zero or non-finite denominator, 3 a result that is not
// finite. Written without branches so that it runs on vector registers.
ZEVIR_VECTOR_CLONES void MapPoints(const KeystoneMap& k, int count, float* __restrict xs,
                                   float* __restrict ys, std::uint8_t* __restrict fault)
{
    using warpmath::Finite;
    for (int i = 0; i < count; ++i) {
        const float u = static_cast<float>(xs[i] / k.W);
        const float v = static_cast<float>(ys[i] / k.H);
        const double den = double(k.g) * u + double(k.gh) * v + k.g0;
        const bool divides = (den != 0.0) & (std::fabs(den) <= DBL_MAX);
        const double by = divides ? den : 1.0;
        const float X = static_cast<float>((double(k.px) * u + double(k.qx) * v) / by * k.W + k.x0);
        const float Y = static_cast<float>((double(k.py) * u + double(k.qy) * v) / by * k.H + k.y0);
        // Both sides always evaluated, so the loop stays free of branches.
        const int inputs = int(Finite(u)) & int(Finite(v));
        const int outputs = int(Finite(X)) & int(Finite(Y));
        fault[i] = inputs == 0 ? 1 : !divides ? 2 : outputs == 0 ? 3 : 0;
        xs[i] = static_cast<float>(std::trunc(double(X) + 0.5));
        ys[i] = static_cast<float>(std::trunc(double(Y) + 0.5));
    }
}

} // namespace

void WarpCalculator::FillDerivedPoints(ChannelState& ch)
{
    // Modes 0 and 6 derive nothing; an unknown mode is treated as 0.
    const int mode = SafeGridMode(ch.GridMode);
    if (mode < 1 || mode > 5)
        return;

    int cols[N], rows[N];
    const int nc = ControlLines(ColumnMask[mode], cols);
    const int nr = ControlLines(RowMask[mode], rows);
    Grid<PointF>& g = ch.ControlGrid;
    float t[N], v[N];

    // Along each control row: y over x through its control points.
    for (int n = 0; n < nr; ++n) {
        const int r = rows[n];
        for (int q = 0; q < nc; ++q) {
            t[q] = g[cols[q]][r].x;
            v[q] = g[cols[q]][r].y;
        }
        LocalSpline curve;
        curve.Fit(t, v, nc);
        for (int s = 0; s + 1 < nc; ++s) {
            const int a = cols[s], b = cols[s + 1], j = b - a;
            const float xa = g[a][r].x, xb = g[b][r].x;
            for (int k = 1; k < j; ++k) {
                const float x = Interpolate(k, j, xa, xb);
                g[a + k][r] = PointF{x, curve.Evaluate(s, double(x) - xa)};
            }
        }
    }

    // Along each control column: x over y through its control points.
    for (int n = 0; n < nc; ++n) {
        const int c = cols[n];
        for (int q = 0; q < nr; ++q) {
            t[q] = g[c][rows[q]].y;
            v[q] = g[c][rows[q]].x;
        }
        LocalSpline curve;
        curve.Fit(t, v, nr);
        for (int s = 0; s + 1 < nr; ++s) {
            const int a = rows[s], b = rows[s + 1], j = b - a;
            const float ya = g[c][a].y, yb = g[c][b].y;
            for (int k = 1; k < j; ++k) {
                const float y = Interpolate(k, j, ya, yb);
                g[c][a + k] = PointF{curve.Evaluate(s, double(y) - ya), y};
            }
        }
    }

    // Points off every control line: x between the column curves left and
    // right, y between the row curves above and below.
    for (int r = 0; r < N; ++r) {
        if (RowMask[mode][r])
            continue;
        for (int s = 0; s + 1 < nc; ++s) {
            const int a = cols[s], b = cols[s + 1], j = b - a;
            for (int k = 1; k < j; ++k)
                g[a + k][r].x = Interpolate(k, j, g[a][r].x, g[b][r].x);
        }
    }
    for (int c = 0; c < N; ++c) {
        if (ColumnMask[mode][c])
            continue;
        for (int s = 0; s + 1 < nr; ++s) {
            const int a = rows[s], b = rows[s + 1], j = b - a;
            for (int k = 1; k < j; ++k)
                g[c][a + k].y = Interpolate(k, j, g[c][a].y, g[c][b].y);
        }
    }
}

void WarpCalculator::ApplyKeystone(const ChannelState& ch, Grid<PointF>& work)
{
    const double W = Divisor(ch.OutputWidth, "output width is 0");
    const double H = Divisor(ch.OutputHeight, "output height is 0");
    const PointF* p = ch.CornerPos.data();
    const double x0 = p[0].x, y0 = p[0].y;

    const float a1 = Store((p[1].x - x0) / W, "keystone coefficient");
    const float b1 = Store((p[1].y - y0) / H, "keystone coefficient");
    const float a2 = Store((p[2].x - x0) / W, "keystone coefficient");
    const float b2 = Store((p[2].y - y0) / H, "keystone coefficient");
    const float a3 = Store((p[3].x - x0) / W, "keystone coefficient");
    const float b3 = Store((p[3].y - y0) / H, "keystone coefficient");
    const float D1 = Store(double(a1) * b2 - double(a2) * b1, "keystone determinant");
    const float D2 = Store(double(a1) * b3 - double(a3) * b1, "keystone determinant");
    const float D3 = Store(double(a2) * b3 - double(a3) * b2, "keystone determinant");
    const float g = Store(double(D2) - D1, "keystone coefficient");
    const float gh = Store(-double(D3) - D1, "keystone coefficient");
    const float g0 = Store(double(D3) + D1 - D2, "keystone coefficient");
    const float px = Store(double(a1) * D3, "keystone coefficient");
    const float qx = Store(-double(D2) * a2, "keystone coefficient");
    const float py = Store(double(b1) * D3, "keystone coefficient");
    const float qy = Store(-double(D2) * b2, "keystone coefficient");

    KeystoneMap map{W, H, x0, y0, g, gh, g0, px, qx, py, qy};
    float xs[N * N], ys[N * N];
    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < N; ++r) {
            xs[c * N + r] = ch.ControlGrid[c][r].x;
            ys[c * N + r] = ch.ControlGrid[c][r].y;
        }
    }
    std::uint8_t fault[N * N];
    MapPoints(map, N * N, xs, ys, fault);
    // The points before a fault are written, as one at a time would leave them.
    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < N; ++r) {
            const int i = c * N + r;
            if (fault[i] == 1)
                warpmath::NonFinite("keystone input");
            if (fault[i] == 2)
                warpmath::DivisionByZero("keystone denominator is 0");
            if (fault[i] == 3)
                warpmath::NonFinite("keystone result");
            work[c][r] = PointF{xs[i], ys[i]};
        }
    }
}

void WarpCalculator::FitGridCurves(const Grid<PointF>& work)
{
    // The rows, then the columns, side by side, fitted in that order.
    constexpr int Curves = 2 * N;
    float knots[N][Curves], values[N][Curves];
    for (int r = 0; r < N; ++r) {
        for (int k = 0; k < N; ++k) {
            rowKnot_[r][k] = knots[k][r] = work[k][r].x;
            values[k][r] = work[k][r].y;
        }
    }
    for (int c = 0; c < N; ++c) {
        for (int k = 0; k < N; ++k) {
            colKnot_[c][k] = knots[k][N + c] = work[c][k].y;
            values[k][N + c] = work[c][k].x;
        }
    }
    SplineBatch batch;
    for (int from = 0; from < Curves; from += SplineBatch::Lanes) {
        const int count = std::min(SplineBatch::Lanes, Curves - from);
        batch.Fit(&knots[0][from], &values[0][from], Curves, count);
        for (int l = 0; l < count; ++l) {
            if (batch.fault(l) != SplineFault::None)
                warpmath::Fault(SplineFaultText(batch.fault(l)));
            const int curve = from + l;
            CurveSegments& segments = curve < N ? rowCurve_[curve] : colCurve_[curve - N];
            for (int s = 0; s < LocalSpline::MaxSegments; ++s)
                segments[static_cast<std::size_t>(s)] = batch.segment(s, l);
        }
    }
}

void WarpCalculator::SampleColumns(const ChannelState& ch, int lastCol, int lastRow,
                                   MeshTable& meshY)
{
    MeshLineSampler::Table table;
    table.words = meshY.words.data();
    table.lineStride = MeshTable::Rows;
    table.entryStride = 1;
    table.lastLine = lastCol;
    table.lastEntry = lastRow;
    table.high = MeshYHighLimit;
    table.displacement = "y displacement";
    sampler_.Sample(rowCurve_, rowKnot_, ch.LatticeY.data(), table);
}

void WarpCalculator::SampleRows(const ChannelState& ch, int lastCol, int lastRow, MeshTable& meshX)
{
    MeshLineSampler::Table table;
    table.words = meshX.words.data();
    table.lineStride = 1;
    table.entryStride = MeshTable::Rows;
    table.lastLine = lastRow;
    table.lastEntry = lastCol;
    table.high = MeshXHighLimit;
    table.displacement = "x displacement";
    sampler_.Sample(colCurve_, colKnot_, ch.LatticeX.data(), table);
}

void WarpCalculator::Calculate(ToolState& state)
{
    ChannelState& ch = state.current();
    // The tables end at column 124 and row 77; a larger output is sampled as far as they go.
    const int lastCol = std::min<int>(ch.LastMeshCol, MeshTable::Cols - 1);
    const int lastRow = std::min<int>(ch.LastMeshRow, MeshTable::Rows - 1);

    FillDerivedPoints(ch);
    ApplyKeystone(ch, state.WorkGrid);
    FitGridCurves(state.WorkGrid);
    SampleColumns(ch, lastCol, lastRow, state.MeshY);
    SampleRows(ch, lastCol, lastRow, state.MeshX);
}

void CalcWarpTable(ToolState& state)
{
    WarpCalculator calculator;
    calculator.Calculate(state);
}

} // namespace zevir
