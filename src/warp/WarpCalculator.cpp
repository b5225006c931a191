#include "warp/WarpCalculator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "warp/GridModes.h"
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
        LocalSpline& curve = rowCurve_[n];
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
        LocalSpline& curve = colCurve_[n];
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

    for (int c = 0; c < N; ++c) {
        for (int r = 0; r < N; ++r) {
            const PointF& pt = ch.ControlGrid[c][r];
            const float u = Store(pt.x / W, "keystone input");
            const float v = Store(pt.y / H, "keystone input");
            const double den =
                Divisor(double(g) * u + double(gh) * v + g0, "keystone denominator is 0");
            const float X =
                Store((double(px) * u + double(qx) * v) / den * W + x0, "keystone result");
            const float Y =
                Store((double(py) * u + double(qy) * v) / den * H + y0, "keystone result");
            work[c][r] = PointF{static_cast<float>(std::trunc(double(X) + 0.5)),
                                static_cast<float>(std::trunc(double(Y) + 0.5))};
        }
    }
}

void WarpCalculator::FitGridCurves(const Grid<PointF>& work)
{
    for (int r = 0; r < N; ++r) {
        for (int k = 0; k < N; ++k) {
            rowKnot_[r][k] = work[k][r].x;
            rowValue_[r][k] = work[k][r].y;
        }
        rowCurve_[r].Fit(rowKnot_[r], rowValue_[r], N);
    }
    for (int c = 0; c < N; ++c) {
        for (int k = 0; k < N; ++k) {
            colKnot_[c][k] = work[c][k].y;
            colValue_[c][k] = work[c][k].x;
        }
        colCurve_[c].Fit(colKnot_[c], colValue_[c], N);
    }
}

namespace {

// Per entry of a mesh line: the coefficients of the curve segment its
// position falls into and that segment's first knot, widened to double once.
struct EntrySegments {
    double a[MeshTable::Cols], b[MeshTable::Cols], c[MeshTable::Cols], d[MeshTable::Cols];
    double knot[MeshTable::Cols];

    void Set(int from, int to, const SplineSegment& seg, float t)
    {
        const double sa = seg.a, sb = seg.b, sc = seg.c, sd = seg.d, st = t;
        for (int k = from; k < to; ++k) {
            a[k] = sa;
            b[k] = sb;
            c[k] = sc;
            d[k] = sd;
            knot[k] = st;
        }
    }
};

// Entries `start` to before `end` of a mesh line: position 16 k plus its
// segment of the curve at that position, every rounding as the scalar
// evaluation does it, then clamped and encoded as EncodeMeshValue does.
// Returns whether a value was not finite. Written without branches so that
// it runs on vector registers.
ZEVIR_VECTOR_CLONES bool EvaluateEntries(const EntrySegments& segs, int start, int end, float high,
                                         std::uint16_t* __restrict words)
{
    int bad = 0;
    for (int k = start; k < end; ++k) {
        const double p = 16.0 * k;
        const float u = static_cast<float>(p - segs.knot[k]);
        const float u2 = static_cast<float>(double(u) * u);
        const float u3 = static_cast<float>(double(u2) * u);
        const float v =
            static_cast<float>(((segs.b[k] * u + segs.a[k]) + segs.c[k] * u2) + segs.d[k] * u3);
        const float x = static_cast<float>(p + v);
        // NaN fails the comparison too.
        bad |= !(std::fabs(x) <= FLT_MAX);
        float clamped = x < high ? x : high;
        clamped = clamped > MeshLowLimit ? clamped : MeshLowLimit;
        words[k] =
            static_cast<std::uint16_t>(static_cast<std::int32_t>(double(clamped) * 16.0 + 0.5));
    }
    return bad != 0;
}

// First k in [from, to) for which `holds` is false, where it holds for a
// prefix of the range and not after.
template <typename Predicate> int PrefixEnd(int from, int to, Predicate holds)
{
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (holds(mid))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

// One mesh line: entry k (0..last) belongs to position 16 k along a line that
// the 17 grid lines cross at the knots t; the curve is the displacement over
// those knots. An entry more than the first interval before t[0] is the low
// limit, one more than the last interval past t[16] the high limit, any other
// the position plus the displacement, clamped. Words go to out[k * stride].
// The position grows with k, so the out-of-picture entries form a prefix and
// a suffix and, over increasing knots, each segment a run of entries.
void SampleLine(const float* t, const LocalSpline& curve, float first, float last, int lastEntry,
                float high, std::uint16_t* out, std::ptrdiff_t stride)
{
    constexpr int N = GridSize;
    const int count = lastEntry + 1;
    const double t0 = t[0], tn = t[N - 1];
    const double before = -double(first), after = last;
    const int lo = PrefixEnd(0, count, [&](int k) { return 16.0 * k - t0 < before; });
    const int hi = PrefixEnd(lo, count, [&](int k) { return !(16.0 * k - tn > after); });

    EntrySegments segs;
    if (LocalSpline::StrictlyIncreasing(t)) {
        int start = lo;
        for (int s = 0; s < LocalSpline::MaxSegments && start < hi; ++s) {
            int end = hi;
            // Segment s takes the positions below t[s + 1]; the last one all the rest.
            if (s + 1 < LocalSpline::MaxSegments)
                end = static_cast<int>(
                    std::clamp(std::ceil(double(t[s + 1]) / 16.0), double(start), double(hi)));
            segs.Set(start, end, curve.segment(s), t[s]);
            start = end;
        }
    } else {
        for (int k = lo; k < hi; ++k) {
            const int s = LocalSpline::FindSegment(t, 16.0 * k);
            segs.Set(k, k + 1, curve.segment(s), t[s]);
        }
    }
    std::uint16_t words[MeshTable::Cols];
    const bool bad = EvaluateEntries(segs, lo, hi, high, words);
    if (bad)
        warpmath::Fault("non-finite mesh value");

    std::fill(words, words + lo, EncodeMeshValue(MeshLowLimit, high));
    std::fill(words + hi, words + count, EncodeMeshValue(high, high));
    for (int k = 0; k < count; ++k)
        out[k * stride] = words[k];
}

} // namespace

void WarpCalculator::SampleColumns(const ChannelState& ch, int lastCol, int lastRow,
                                   MeshTable& meshY)
{
    SegmentCursor rows[N];
    for (int r = 0; r < N; ++r)
        rows[r] = SegmentCursor(rowKnot_[r]);
    float A[N], values[N];
    for (int i = 0; i <= lastCol; ++i) {
        const double p = 16.0 * i;
        for (int r = 0; r < N; ++r) {
            const int s = rows[r].Find(p);
            A[r] = rowCurve_[r].Evaluate(s, p - rowKnot_[r][s]);
        }
        for (int k = 0; k < N; ++k)
            values[k] = Store(double(ch.LatticeY[k]) - A[k], "y displacement");
        lineCurve_.Fit(A, values, N);
        const float first = Store(double(A[1]) - A[0], "crossing interval");
        const float last = Store(double(A[N - 1]) - A[N - 2], "crossing interval");
        SampleLine(A, lineCurve_, first, last, lastRow, MeshYHighLimit,
                   meshY.words.data() + static_cast<std::size_t>(i) * MeshTable::Rows, 1);
    }
}

void WarpCalculator::SampleRows(const ChannelState& ch, int lastCol, int lastRow, MeshTable& meshX)
{
    SegmentCursor cols[N];
    for (int c = 0; c < N; ++c)
        cols[c] = SegmentCursor(colKnot_[c]);
    float B[N], values[N];
    for (int j = 0; j <= lastRow; ++j) {
        const double q = 16.0 * j;
        for (int c = 0; c < N; ++c) {
            const int s = cols[c].Find(q);
            B[c] = colCurve_[c].Evaluate(s, q - colKnot_[c][s]);
        }
        for (int k = 0; k < N; ++k)
            values[k] = Store(double(ch.LatticeX[k]) - B[k], "x displacement");
        lineCurve_.Fit(B, values, N);
        const float first = Store(double(B[1]) - B[0], "crossing interval");
        const float last = Store(double(B[N - 1]) - B[N - 2], "crossing interval");
        SampleLine(B, lineCurve_, first, last, lastCol, MeshXHighLimit, meshX.words.data() + j,
                   MeshTable::Rows);
    }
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
