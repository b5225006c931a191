#include "warp/MeshLineSampler.h"

#include <algorithm>
#include <cmath>

#include "warp/WarpArithmetic.h"
#include "warp/WarpCalculator.h"

namespace zevir {

namespace {

constexpr int N = GridSize;
constexpr int Segments = LocalSpline::MaxSegments;
constexpr int MaxEntries = MeshLineSampler::MaxEntries;
constexpr int MaxLines = MeshLineSampler::MaxLines;

// Entries are computed in whole blocks: a count that is a multiple of the
// block tells the compiler that its vector loop needs no scalar remainder.
constexpr int Block = 16;

constexpr int BlockStart(int k)
{
    return k / Block * Block;
}

constexpr int WholeBlocks(int count)
{
    return (count + Block - 1) & ~(Block - 1);
}

static_assert(MaxEntries % Block == 0 && MaxLines % Block == 0);

// Runs are short: their entries are set a vector register at a time.
constexpr int SetBlock = 8;
static_assert(SetBlock <= Block);

// The segments of one curve, coefficient by coefficient.
struct SegmentTable {
    float a[Segments], b[Segments], c[Segments], d[Segments];

    void Set(int s, const SplineSegment& seg)
    {
        a[s] = seg.a;
        b[s] = seg.b;
        c[s] = seg.c;
        d[s] = seg.d;
    }
};

// Per entry of a line: the coefficients of the curve segment its position
// falls into and that segment's first knot, widened to double. Set writes
// whole vector registers, past `to` as well, so runs must be set in
// increasing order; the padding takes what the last run writes past the end.
struct EntrySegments {
    static constexpr int Size = MaxEntries + Block;
    double a[Size], b[Size], c[Size], d[Size];
    double knot[Size];

    void Set(int from, int to, const SegmentTable& curve, int s, double t)
    {
        const double sa = curve.a[s], sb = curve.b[s], sc = curve.c[s], sd = curve.d[s];
        for (int k = from; k < to; k += SetBlock) {
            for (int j = 0; j < SetBlock; ++j) {
                a[k + j] = sa;
                b[k + j] = sb;
                c[k + j] = sc;
                d[k + j] = sd;
                knot[k + j] = t;
            }
        }
    }
};

// Entries `lo` to before `hi` at positions 16 k get the segment
// LocalSpline::FindSegment picks over the 17 knots t. Over increasing knots
// the positions fall into the segments in runs.
inline void AssignSegments(const float* t, int lo, int hi, const SegmentTable& curve,
                           EntrySegments& segs)
{
    if (LocalSpline::StrictlyIncreasing(t)) {
        // Segment s takes the positions below t[s + 1], the last one all the
        // rest. The bounds grow with s, so each one clamped to [lo, hi] is
        // where the run of the segment before it ends.
        int end[Segments];
        for (int s = 0; s + 1 < Segments; ++s)
            end[s] = static_cast<int>(
                std::clamp(std::ceil(double(t[s + 1]) / 16.0), double(lo), double(hi)));
        end[Segments - 1] = hi;
        int start = lo;
        for (int s = 0; s < Segments; ++s) {
            segs.Set(start, end[s], curve, s, t[s]);
            start = end[s];
        }
    } else {
        for (int k = lo; k < hi; ++k) {
            const int s = LocalSpline::FindSegment(t, 16.0 * k);
            segs.Set(k, k + 1, curve, s, t[s]);
        }
    }
}

// LocalSpline::EvaluateSegment at position 16 k, before its check.
inline float SegmentValue(const EntrySegments& segs, int k)
{
    const double p = 16.0 * k;
    const float u = static_cast<float>(p - segs.knot[k]);
    const float u2 = static_cast<float>(double(u) * u);
    const float u3 = static_cast<float>(double(u2) * u);
    return static_cast<float>(((segs.b[k] * u + segs.a[k]) + segs.c[k] * u2) + segs.d[k] * u3);
}

// The curve over the knots t at the positions of entries 0..count-1 (and on
// to the end of the block); checked by the caller.
ZEVIR_VECTOR_CLONES void EvaluateCurve(const float* t, const SegmentTable& curve, int count,
                                       EntrySegments& segs, float* __restrict values)
{
    AssignSegments(t, 0, count, curve, segs);
    const int n = WholeBlocks(count);
    for (int k = 0; k < n; ++k)
        values[k] = SegmentValue(segs, k);
}

// Displacements of every line from the crossings, and what ends each line
// before its fit: 1 a crossing that is not finite, 2 such a displacement.
ZEVIR_VECTOR_CLONES void Displace(const float (*cross)[MaxLines], const std::int32_t* lattice,
                                  int lines, float (*shift)[MaxLines], std::uint8_t* early)
{
    std::int32_t crossOk[MaxLines], shiftOk[MaxLines];
    for (int i = 0; i < lines; ++i) {
        crossOk[i] = 1;
        shiftOk[i] = 1;
    }
    for (int n = 0; n < N; ++n) {
        const double at = lattice[n];
        for (int i = 0; i < lines; ++i) {
            shift[n][i] = static_cast<float>(at - cross[n][i]);
            crossOk[i] &= warpmath::Finite(cross[n][i]);
            shiftOk[i] &= warpmath::Finite(shift[n][i]);
        }
    }
    for (int i = 0; i < lines; ++i)
        early[i] = crossOk[i] ? (shiftOk[i] ? 0 : 2) : 1;
}

// Entries `start` to before `end` of a mesh line: position 16 k plus the
// curve there, then clamped and encoded as EncodeMeshValue does. Returns
// whether one of them was not finite. The blocks around them are written
// too. Written without branches so that it runs on vector registers.
inline bool EvaluateEntries(const EntrySegments& segs, int start, int end, float high,
                            std::uint16_t* __restrict words)
{
    int bad = 0;
    const int from = BlockStart(start);
    const int n = WholeBlocks(end - from);
    for (int j = 0; j < n; ++j) {
        const int k = from + j;
        const float x = static_cast<float>(16.0 * k + SegmentValue(segs, k));
        bad |= !warpmath::Finite(x) & (k >= start) & (k < end);
        float clamped = x < high ? x : high;
        clamped = clamped > MeshLowLimit ? clamped : MeshLowLimit;
        words[k] =
            static_cast<std::uint16_t>(static_cast<std::int32_t>(double(clamped) * 16.0 + 0.5));
    }
    return bad != 0;
}

// First k in [from, to] for which `holds` is false, where it holds for a
// prefix of the range and not after. The walk starts at `guess`, which is
// right or next to it for any line that is not wildly bent.
template <typename Predicate> int PrefixEnd(int from, int to, double guess, Predicate holds)
{
    guess = guess >= from ? guess : from; // NaN too
    guess = guess <= to ? guess : to;
    int k = static_cast<int>(guess);
    while (k > from && !holds(k - 1))
        --k;
    while (k < to && holds(k))
        ++k;
    return k;
}

// One mesh line: entry k (0..count-1) belongs to position 16 k along a line
// that the 17 grid lines cross at the knots t; the curve is the displacement
// over those knots. An entry more than the first interval before t[0] is the
// low limit, one more than the last interval past t[16] the high limit, any
// other the position plus the displacement, clamped. Words go to
// out[k * stride]. The position grows with k, so the out-of-picture entries
// form a prefix and a suffix.
ZEVIR_VECTOR_CLONES void SampleLine(const float* t, const SegmentTable& curve, float first,
                                    float last, int count, float high, EntrySegments& segs,
                                    std::uint16_t* out, std::ptrdiff_t stride)
{
    const double t0 = t[0], tn = t[N - 1];
    const double before = -double(first), after = last;
    const int lo = PrefixEnd(0, count, std::ceil((before + t0) / 16.0),
                             [&](int k) { return 16.0 * k - t0 < before; });
    const int hi = PrefixEnd(lo, count, std::floor((after + tn) / 16.0) + 1.0,
                             [&](int k) { return !(16.0 * k - tn > after); });

    AssignSegments(t, lo, hi, curve, segs);
    std::uint16_t words[MaxEntries];
    if (EvaluateEntries(segs, lo, hi, high, words))
        warpmath::Fault("non-finite mesh value");

    std::fill(words, words + lo, EncodeMeshValue(MeshLowLimit, high));
    std::fill(words + hi, words + count, EncodeMeshValue(high, high));
    for (int k = 0; k < count; ++k)
        out[k * stride] = words[k];
}

} // namespace

void MeshLineSampler::Sample(const CurveSegments* curves, const float (*knots)[GridSize],
                             const std::int32_t* lattice, const Table& table)
{
    const int lines = std::clamp(table.lastLine + 1, 0, MaxLines);
    const int entries = std::clamp(table.lastEntry + 1, 0, MaxEntries);

    // Entries no run reaches still take part in the blocks.
    EntrySegments segs{};
    SegmentTable curve;
    for (int n = 0; n < N; ++n) {
        for (int s = 0; s < Segments; ++s)
            curve.Set(s, curves[n][static_cast<std::size_t>(s)]);
        EvaluateCurve(knots[n], curve, lines, segs, cross_[n]);
    }
    Displace(cross_, lattice, lines, shift_, early_);

    for (int from = 0; from < lines; from += SplineBatch::Lanes) {
        const int count = std::min(SplineBatch::Lanes, lines - from);
        batch_.Fit(&cross_[0][from], &shift_[0][from], MaxLines, count);
        for (int l = 0; l < count; ++l) {
            const int i = from + l;
            if (early_[i] == 1)
                warpmath::Fault("non-finite spline value");
            if (early_[i] == 2)
                warpmath::NonFinite(table.displacement);
            if (batch_.fault(l) != SplineFault::None)
                warpmath::Fault(SplineFaultText(batch_.fault(l)));
            float t[N];
            for (int n = 0; n < N; ++n)
                t[n] = cross_[n][i];
            for (int s = 0; s < Segments; ++s)
                curve.Set(s, batch_.segment(s, l));
            const float first = warpmath::Store(double(t[1]) - t[0], "crossing interval");
            const float last = warpmath::Store(double(t[N - 1]) - t[N - 2], "crossing interval");
            SampleLine(t, curve, first, last, entries, table.high, segs,
                       table.words + i * table.lineStride, table.entryStride);
        }
    }
}

} // namespace zevir
