#include "align/AlignSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "align/ChannelDecoder.h"
#include "align/MeshLookup.h"
#include "align/PatternSet.h"
#include "align/ProjectorModel.h"
#include "warp/GridModes.h"
#include "warp/RasterTargets.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"

namespace zevir::align {

namespace {

constexpr int SeamSamples = 24;
// The polish of a grid (placed on the projector or fitted) that misses by
// more than PolishAbove output pixels where content shows: moves at most, the control points tried
// around the entry, and the share of the squared misses it may give up.
constexpr double PolishAbove = 0.75;
constexpr int PolishMoves = 32;
constexpr std::size_t PolishPoints = 9;
constexpr double PolishAllowance = 0.05;
// How a channel's target weighs the band around the content and the
// entries beyond it (0: not a target at all) against the content's own; with
// `nearEdge`, an entry of the band weighs more the closer it lies to the
// content's edge, up to 1 right at it.
struct TargetWeights {
    float band = 1.0f;
    float far = 0.0f;
    bool nearEdge = false;
};
// The fits tried for each channel, the one closest where content shows kept.
constexpr TargetWeights Candidates[] = {
    {0.1f, 0.0f, false}, {0.3f, 0.0f, false}, {1.0f, 0.0f, false}, {0.1f, 0.01f, false},
    {0.1f, 0.0f, true},  {0.3f, 0.0f, true},  {0.1f, 0.01f, true}};

std::string Name(int channel)
{
    return "CH " + std::to_string(channel + 1);
}

// Content position (output-sized pixels of the unwarped picture) of screen point `s`.
cv::Point2d ContentOf(const cv::Rect2d& rect, QSize output, cv::Point2d s)
{
    return {(s.x - rect.x) / rect.width * output.width() - 0.5,
            (s.y - rect.y) / rect.height * output.height() - 0.5};
}

// The target of a channel: per raster point of its output, the content
// position its content rectangle puts there, every entry known and weighing
// 1, and which part of the output each entry lies in.
struct ChannelTarget {
    enum class Part : std::uint8_t { Content, Band, Far };
    WarpMap map;
    std::vector<Part> part;
    // For an entry of the band: 1 at the content's edge, falling to 0 a
    // raster step (in output pixels) outside it.
    std::vector<float> nearEdge;
};

ChannelTarget TargetOf(const ProjectorModel& model, const cv::Rect2d& rect, QSize output)
{
    ChannelTarget target;
    WarpMap& map = target.map;
    const int step = MeshTable::PixelsPerPoint;
    map.columns = (output.width() - 1) / step + 2;
    map.rows = (output.height() - 1) / step + 2;
    map.spacingX = map.spacingY = step;
    const auto n = static_cast<std::size_t>(map.columns * map.rows);
    map.x.assign(n, 0.0f);
    map.y.assign(n, 0.0f);
    map.valid.assign(n, 0);
    map.weight.assign(n, 1.0f);
    target.part.assign(n, ChannelTarget::Part::Far);
    target.nearEdge.assign(n, 0.0f);
    std::vector<cv::Point2d> u(n);
    for (int j = 0; j < map.rows; ++j)
        for (int i = 0; i < map.columns; ++i)
            u[map.Index(i, j)] =
                ContentOf(rect, output, model.ToScreen({double(i * step), double(j * step)}));
    // The band around the content is a little wider than a raster step (in
    // output pixels, scaled below to content pixels): a content pixel is
    // drawn from the four raster entries around it, so the first entry past
    // the content's edge matters, and it lies within one step of the edge.
    // Entries further out show nothing of the content; near the edge of the
    // warped grid the tables cannot follow them, and as full targets they
    // would only pull the fit away from the content.
    const double bandX = 1.1 * step;
    const double bandY = 1.1 * step;
    for (int j = 0; j < map.rows; ++j)
        for (int i = 0; i < map.columns; ++i) {
            const std::size_t k = map.Index(i, j);
            const cv::Point2d p = u[k];
            // Content pixels per output pixel here, along each axis.
            const cv::Point2d along = u[map.Index(std::min(i + 1, map.columns - 1), j)] -
                                      u[map.Index(std::max(i - 1, 0), j)];
            const cv::Point2d down = u[map.Index(i, std::min(j + 1, map.rows - 1))] -
                                     u[map.Index(i, std::max(j - 1, 0))];
            const double sx = std::hypot(along.x, along.y) / (2.0 * step);
            const double sy = std::hypot(down.x, down.y) / (2.0 * step);
            const double bx = bandX * sx, by = bandY * sy;
            map.Set(i, j, static_cast<float>(p.x), static_cast<float>(p.y), true);
            const bool content = p.x > -0.5 && p.y > -0.5 && p.x < output.width() - 0.5 &&
                                 p.y < output.height() - 0.5;
            const bool band = p.x > -0.5 - bx && p.y > -0.5 - by &&
                              p.x < output.width() - 0.5 + bx && p.y < output.height() - 0.5 + by;
            if (content) {
                target.part[k] = ChannelTarget::Part::Content;
            } else if (band) {
                target.part[k] = ChannelTarget::Part::Band;
                // How far outside the content, in output pixels: an entry
                // close to the edge draws nearly all of the content pixels
                // between it and the edge.
                const double outX = std::max({-0.5 - p.x, p.x - (output.width() - 0.5), 0.0}) / sx;
                const double outY = std::max({-0.5 - p.y, p.y - (output.height() - 0.5), 0.0}) / sy;
                const double near = 1.0 - std::max(outX, outY) / step;
                target.nearEdge[k] = static_cast<float>(std::clamp(near, 0.0, 1.0));
            }
        }
    return target;
}

// The target as one fit weighs it: the content 1, the band `band` (with
// `nearEdge`, at least its nearness to the content's edge), the entries
// beyond `far`, and not at all when that is 0.
WarpMap Weighed(const ChannelTarget& target, const TargetWeights& weights)
{
    WarpMap map = target.map;
    for (std::size_t k = 0; k < target.part.size(); ++k)
        switch (target.part[k]) {
        case ChannelTarget::Part::Content:
            break;
        case ChannelTarget::Part::Band:
            map.weight[k] =
                weights.nearEdge ? std::max(weights.band, target.nearEdge[k]) : weights.band;
            break;
        case ChannelTarget::Part::Far:
            map.weight[k] = weights.far;
            map.valid[k] = weights.far > 0.0f ? 1 : 0;
            break;
        }
    return map;
}

// The map without the entries beyond the band.
WarpMap WithoutFar(WarpMap map, const ChannelTarget& target)
{
    for (std::size_t k = 0; k < map.valid.size() && k < target.part.size(); ++k)
        if (target.part[k] == ChannelTarget::Part::Far)
            map.valid[k] = 0;
    return map;
}

// Per entry of a target map, output pixels per content pixel there: the
// inverse of the map's slope, from its neighbours across and down.
std::vector<cv::Matx22d> OutputPerContent(const WarpMap& map)
{
    std::vector<cv::Matx22d> out(map.x.size(), cv::Matx22d::eye());
    for (int j = 0; j < map.rows; ++j)
        for (int i = 0; i < map.columns; ++i) {
            const int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, map.columns - 1);
            const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, map.rows - 1);
            if (i0 == i1 || j0 == j1)
                continue;
            const std::size_t a = map.Index(i0, j), b = map.Index(i1, j);
            const std::size_t c = map.Index(i, j0), d = map.Index(i, j1);
            const double sx = (i1 - i0) * map.spacingX, sy = (j1 - j0) * map.spacingY;
            const cv::Matx22d slope((map.x[b] - map.x[a]) / sx, (map.x[d] - map.x[c]) / sy,
                                    (map.y[b] - map.y[a]) / sx, (map.y[d] - map.y[c]) / sy);
            if (std::abs(cv::determinant(slope)) > 1e-9)
                out[map.Index(i, j)] = slope.inv();
        }
    return out;
}

// How far the tables miss the target where they show content, cell by
// raster cell. The box draws a pixel from the four entries around it,
// blended by distance, and the target is smooth enough within a cell to be
// blended likewise, so a pixel misses by the blend of its entries' misses.
// Inside the content that blend is largest at an entry; a cell across the
// content's edge is also looked at inside, at quarter steps, where the
// content shows: a pixel there is drawn partly from an entry of the band,
// whose miss counts as far as the pixel is drawn from it. A position counts
// where the tables or the target put the picture. In output pixels through
// `outputPerContent`; in content pixels when that is empty.
struct ShownMisses {
    double largest = 0.0;
    int column = 0, row = 0; // the raster entry that weighs most in the largest
};

ShownMisses MeasureShown(const WarpMap& target, const std::vector<cv::Matx22d>& outputPerContent,
                         const MeshTable& mx, const MeshTable& my, QSize output)
{
    ShownMisses out;
    auto inside = [&](cv::Point2d p) {
        return p.x > -0.5 && p.y > -0.5 && p.x < output.width() - 0.5 &&
               p.y < output.height() - 0.5;
    };
    const int columns = std::min(target.columns, MeshTable::Cols);
    const int rows = std::min(target.rows, MeshTable::Rows);
    // Each entry once: where the tables and the target put it, the miss,
    // and how many of the two lie inside the picture.
    struct Entry {
        cv::Point2d table, wanted;
        cv::Vec2d miss;
        double distance = 0.0;
        int shows = 0;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(columns * rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const std::size_t k = target.Index(i, j);
            if (!target.valid[k])
                continue;
            Entry& e = entries[static_cast<std::size_t>(j * columns + i)];
            e.table = {DecodeMeshWord(mx.at(i, j)) / double(MeshTable::SubPixels),
                       DecodeMeshWord(my.at(i, j)) / double(MeshTable::SubPixels)};
            e.wanted = {target.x[k], target.y[k]};
            const cv::Vec2d apart(e.table.x - e.wanted.x, e.table.y - e.wanted.y);
            e.miss = outputPerContent.empty() ? apart : outputPerContent[k] * apart;
            e.distance = std::hypot(e.miss[0], e.miss[1]);
            e.shows = (inside(e.table) ? 1 : 0) + (inside(e.wanted) ? 1 : 0);
        }
    auto note = [&](double d, int column, int row) {
        if (d > out.largest) {
            out.largest = d;
            out.column = column;
            out.row = row;
        }
    };
    constexpr int Steps = 4;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            std::array<const Entry*, 4> corner{};
            bool known = true;
            int shows = 0;
            for (int n = 0; n < 4; ++n) {
                const int ci = i + (n & 1), rj = j + (n >> 1);
                if (!target.valid[target.Index(ci, rj)]) {
                    known = false;
                    break;
                }
                corner[n] = &entries[static_cast<std::size_t>(rj * columns + ci)];
                shows += corner[n]->shows;
            }
            if (!known || shows == 0)
                continue;
            // Inside the content every blend is at most its largest entry's.
            if (shows == 8) {
                for (int n = 0; n < 4; ++n)
                    note(corner[n]->distance, i + (n & 1), j + (n >> 1));
                continue;
            }
            for (int b = 0; b <= Steps; ++b)
                for (int a = 0; a <= Steps; ++a) {
                    const double fa = double(a) / Steps, fb = double(b) / Steps;
                    const std::array<double, 4> w{(1 - fa) * (1 - fb), fa * (1 - fb), (1 - fa) * fb,
                                                  fa * fb};
                    cv::Point2d t(0, 0), u(0, 0);
                    cv::Vec2d m(0, 0);
                    for (int n = 0; n < 4; ++n) {
                        t += w[n] * corner[n]->table;
                        u += w[n] * corner[n]->wanted;
                        m += w[n] * corner[n]->miss;
                    }
                    if (!inside(t) && !inside(u))
                        continue;
                    const double d = std::hypot(m[0], m[1]);
                    if (d <= out.largest)
                        continue;
                    // The entry whose miss weighs most here.
                    int most = 0;
                    for (int n = 1; n < 4; ++n)
                        if (w[n] * corner[n]->distance > w[most] * corner[most]->distance)
                            most = n;
                    note(d, i + (most & 1), j + (most >> 1));
                }
        }
    return out;
}

// The tables of the current channel's points; false when they do not compute.
bool Compute(ToolState& state)
{
    RenewGrid(state);
    try {
        CalcWarpTable(state);
    } catch (const WarpMathError&) {
        return false;
    }
    return true;
}

// Sum of the squared distances between the tables and the targets.
double Squares(const ToolState& state, const RasterTargets& targets)
{
    const WarpResidual r = targets.Residual(state);
    return r.rms * r.rms * r.points;
}

// For a grid (its tables in `scratch`) that misses by more than PolishAbove
// output pixels where content shows: one-pixel moves of the control points
// nearest the entry that weighs most in the largest miss, each tried
// through the computation; the best move is kept while that largest miss
// falls and the squared misses over `kept` (the content and its band,
// unweighted) stay within PolishAllowance of where they began. A fit
// lowers its own peak on the weighted target, where a band entry counts
// little, and whole pixels round a placed grid's points; here every pixel that shows content counts
// in full, those at the content's edge drawn partly from the band too. Returns whether a point
// moved; the tables in `scratch` are those of the points kept. `scale`:
// output pixels per content pixel at each entry of `wanted`.
bool PolishShown(ToolState& scratch, const WarpMap& wanted, const std::vector<cv::Matx22d>& scale,
                 const WarpMap& kept, QSize output)
{
    ChannelState& ch = scratch.current();
    const int mode = SafeGridMode(ch.GridMode);
    if (mode == 0)
        return false; // the corners carry a 2x2 warp; left as fitted
    ShownMisses now = MeasureShown(wanted, scale, scratch.MeshX, scratch.MeshY, output);
    if (now.largest <= PolishAbove)
        return false;
    bool moved = false;
    // The raster entries of `kept`, gathered once for every move tried.
    const RasterTargets keptTargets(kept, ch.LastMeshCol, ch.LastMeshRow);
    const double allowed = Squares(scratch, keptTargets) * (1.0 + PolishAllowance);
    for (int move = 0; move < PolishMoves && now.largest > PolishAbove; ++move) {
        const cv::Point2d at(now.column * MeshTable::PixelsPerPoint,
                             now.row * MeshTable::PixelsPerPoint);
        std::vector<std::pair<double, std::pair<int, int>>> nearest;
        for (int c = 0; c < GridSize; ++c)
            for (int r = 0; r < GridSize; ++r)
                if (IsControlPoint(mode, c, r)) {
                    const PointF& p =
                        ch.ControlGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                    nearest.push_back({std::hypot(p.x - at.x, p.y - at.y), {c, r}});
                }
        const auto tried = std::min<std::size_t>(nearest.size(), PolishPoints);
        std::partial_sort(nearest.begin(), nearest.begin() + static_cast<std::ptrdiff_t>(tried),
                          nearest.end());
        std::optional<ShownMisses> best;
        Offset* bestPoint = nullptr;
        Offset bestOffset{};
        for (std::size_t n = 0; n < tried; ++n) {
            const auto [c, r] = nearest[n].second;
            Offset& o = ch.GridOffset[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            const Offset before = o;
            for (const Offset d : {Offset{1, 0}, Offset{-1, 0}, Offset{0, 1}, Offset{0, -1}}) {
                o = Offset{before.dx + d.dx, before.dy + d.dy};
                if (!Compute(scratch))
                    continue;
                const ShownMisses m =
                    MeasureShown(wanted, scale, scratch.MeshX, scratch.MeshY, output);
                if (m.largest < now.largest && (!best || m.largest < best->largest) &&
                    Squares(scratch, keptTargets) <= allowed) {
                    best = m;
                    bestPoint = &o;
                    bestOffset = o;
                }
            }
            o = before;
        }
        if (!best)
            break;
        *bestPoint = bestOffset;
        now = *best;
        moved = true;
    }
    Compute(scratch);
    return moved;
}

bool ForgetUnreachable(WarpMap& map, const MeshTable& mx, const MeshTable& my)
{
    constexpr double FarOff = 64.0; // pixels; no fit misses a smooth map by this much
    bool changed = false;
    for (int j = 0; j < map.rows && j < MeshTable::Rows; ++j)
        for (int i = 0; i < map.columns && i < MeshTable::Cols; ++i) {
            const std::size_t k = map.Index(i, j);
            if (!map.valid[k])
                continue;
            const double tx = DecodeMeshWord(mx.at(i, j)) / double(MeshTable::SubPixels);
            const double ty = DecodeMeshWord(my.at(i, j)) / double(MeshTable::SubPixels);
            if (std::hypot(tx - map.x[k], ty - map.y[k]) > FarOff) {
                map.valid[k] = 0;
                changed = true;
            }
        }
    return changed;
}

// The output position where the tables put content position `u`, by Newton
// steps from `guess`.
cv::Point2d WhereShown(const MeshTable& mx, const MeshTable& my, cv::Point2d u, cv::Point2d guess)
{
    cv::Point2d p = guess;
    for (int i = 0; i < 8; ++i) {
        const cv::Point2d t = TablePosition(mx, my, p);
        const cv::Point2d tx =
            TablePosition(mx, my, {p.x + 1, p.y}) - TablePosition(mx, my, {p.x - 1, p.y});
        const cv::Point2d ty =
            TablePosition(mx, my, {p.x, p.y + 1}) - TablePosition(mx, my, {p.x, p.y - 1});
        const double det = (tx.x * ty.y - ty.x * tx.y) / 4.0;
        if (std::abs(det) < 1e-9)
            break;
        const cv::Point2d r = u - t;
        p += cv::Point2d((ty.y * r.x - ty.x * r.y) / 2.0 / det,
                         (-tx.y * r.x + tx.x * r.y) / 2.0 / det);
    }
    return p;
}

// How far from screen point `z` the neighbours fitted before channel `c`
// really show the content that belongs at `z` (screen units, their mean;
// zero where none shows it). Only where a neighbour shows content: past its
// content's edge its tables are extrapolated from the band around it.
cv::Point2d NeighbourMiss(cv::Point2d z, int c, const std::array<int, 4>& neighbours,
                          const std::array<std::optional<ProjectorModel>, LayoutChannels>& models,
                          const std::array<ChannelAlignment, LayoutChannels>& ch,
                          const std::array<DecodedCaptures, LayoutChannels>& captures)
{
    cv::Point2d miss(0, 0);
    int count = 0;
    for (int n : neighbours) {
        const auto in = static_cast<std::size_t>(n);
        if (n < 0 || n >= c || !models[in] || !ch[in].aligned)
            continue;
        const QSize no = captures[in].output;
        auto onOutput = [&](cv::Point2d p) {
            return p.x >= 0 && p.y >= 0 && p.x <= no.width() - 1 && p.y <= no.height() - 1;
        };
        const auto guess = models[in]->ToOutput(z);
        const cv::Point2d u = ContentOf(ch[in].content, no, z);
        if (!guess || !onOutput(*guess) || u.x < -0.5 || u.y < -0.5 || u.x > no.width() - 0.5 ||
            u.y > no.height() - 0.5)
            continue;
        const cv::Point2d q = WhereShown(ch[in].meshX, ch[in].meshY, u, *guess);
        if (!onOutput(q))
            continue;
        miss += models[in]->ToScreen(q) - z;
        ++count;
    }
    return count ? miss / count : cv::Point2d(0, 0);
}

// Where a neighbour fitted before this channel shows the content too, the
// target leans `share` of the way towards what that neighbour really shows
// there: both channels' grid points are whole pixels, so each misses by up
// to about half a pixel on its own, and two independent misses would add up
// across the seam.
void LeanOnNeighbours(WarpMap& map, const ProjectorModel& model, const cv::Rect2d& content,
                      QSize output, double share,
                      const std::function<cv::Point2d(cv::Point2d)>& neighbourMiss)
{
    const int step = MeshTable::PixelsPerPoint;
    for (int j = 0; j < map.rows; ++j)
        for (int i = 0; i < map.columns; ++i) {
            const std::size_t k = map.Index(i, j);
            if (!map.valid[k])
                continue;
            const cv::Point2d z = model.ToScreen({double(i * step), double(j * step)});
            const cv::Point2d miss = neighbourMiss(z);
            if (miss == cv::Point2d(0, 0))
                continue;
            // A neighbour that shows the content of z a little off shows
            // about the content of z as far the other way at z.
            const cv::Point2d u = ContentOf(content, output, z - share * miss);
            map.x[k] = static_cast<float>(u.x);
            map.y[k] = static_cast<float>(u.y);
        }
}

// Puts the control points of the current channel of `scratch` where its
// projector shows the content of their lattice points (leaned on the
// neighbours fitted before it), to the nearest whole pixel; the derived
// points follow as the mode derives them. False when the model has no
// answer for a point or the tables do not compute. Not for mode 2x2, whose
// corners carry the warp.
bool PlaceOnModel(ToolState& scratch, GridMode mode, QSize output,
                  const std::function<std::optional<cv::Point2d>(cv::Point2d)>& shownAt)
{
    WarpFitResult lattice;
    lattice.mode = mode;
    lattice.outputWidth = output.width();
    lattice.outputHeight = output.height();
    ApplyWarpFit(scratch, lattice);
    ChannelState& ch = scratch.current();
    const int m = SafeGridMode(ch.GridMode);
    for (int c = 0; c < GridSize; ++c)
        for (int r = 0; r < GridSize; ++r) {
            if (!IsControlPoint(m, c, r))
                continue;
            const auto ic = static_cast<std::size_t>(c), ir = static_cast<std::size_t>(r);
            const auto p = shownAt({double(ch.LatticeX[ic]), double(ch.LatticeY[ir])});
            if (!p)
                return false;
            ch.GridOffset[ic][ir] = {
                static_cast<std::int32_t>(std::lround(p->x - ch.LatticeX[ic])),
                static_cast<std::int32_t>(std::lround(p->y - ch.LatticeY[ir]))};
        }
    return Compute(scratch);
}

SeamReport MeasureSeam(int a, int b,
                       const std::array<std::optional<ProjectorModel>, LayoutChannels>& models,
                       const std::array<ChannelAlignment, LayoutChannels>& ch,
                       const std::array<DecodedCaptures, LayoutChannels>& captures)
{
    SeamReport seam;
    seam.neighbour = b;
    const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
    const cv::Rect2d shared = ch[ia].content & ch[ib].content;
    const ProjectorModel& ma = *models[ia];
    const ProjectorModel& mb = *models[ib];
    int n = 0;
    for (int j = 0; j < SeamSamples; ++j)
        for (int i = 0; i < SeamSamples; ++i) {
            const cv::Point2d z(shared.x + (i + 0.5) / SeamSamples * shared.width,
                                shared.y + (j + 0.5) / SeamSamples * shared.height);
            const auto ga = ma.ToOutput(z), gb = mb.ToOutput(z);
            if (!ga || !gb)
                continue;
            const cv::Point2d xa = WhereShown(
                ch[ia].meshX, ch[ia].meshY, ContentOf(ch[ia].content, captures[ia].output, z), *ga);
            const cv::Point2d xb = WhereShown(
                ch[ib].meshX, ch[ib].meshY, ContentOf(ch[ib].content, captures[ib].output, z), *gb);
            // Both land on the screen; the distance, in channel a's pixels.
            const auto back = ma.ToOutput(mb.ToScreen(xb));
            if (!back)
                continue;
            const double d = std::hypot(back->x - xa.x, back->y - xa.y);
            seam.mean += d;
            seam.max = std::max(seam.max, d);
            ++n;
        }
    seam.mean = n ? seam.mean / n : 0.0;
    return seam;
}

} // namespace

AlignResult SolveAlignment(const std::array<ChannelCaptures, LayoutChannels>& captures,
                           const AlignOptions& options)
{
    AlignResult result;
    cv::Size cameraSize;
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto& cap = captures[static_cast<std::size_t>(c)];
        if (cap.frames.empty())
            continue;
        if (cameraSize.empty())
            cameraSize = cap.frames[0].size();
        for (const cv::Mat& f : cap.frames)
            if (f.size() != cameraSize) {
                result.error = Name(c) + ": a capture is " + std::to_string(f.cols) + "x" +
                               std::to_string(f.rows) + " where the others are " +
                               std::to_string(cameraSize.width) + "x" +
                               std::to_string(cameraSize.height);
                return result;
            }
    }
    if (cameraSize.empty()) {
        result.error = "no channel has captures";
        return result;
    }
    // A screen the camera cannot show is refused before the slow decoding.
    if (options.corners) {
        result.error = CheckCorners(*options.corners, cameraSize);
        if (!result.ok())
            return result;
    }

    std::array<DecodedCaptures, LayoutChannels> decoded;
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (captures[i].frames.empty())
            continue;
        decoded[i] = DecodeCaptures(captures[i], Name(c));
        if (!decoded[i].decode.ok()) {
            result.error = decoded[i].decode.error;
            return result;
        }
    }
    return SolveDecoded(decoded, cameraSize, options);
}

DecodedCaptures DecodeCaptures(const ChannelCaptures& captures, const std::string& channel)
{
    DecodedCaptures out;
    out.input = captures.input;
    out.output = captures.output;
    out.present = true;
    if (captures.output.isEmpty()) {
        out.decode.error = channel + ": no output resolution";
        return out;
    }
    out.decode = DecodeChannel(PatternSet(captures.input), captures.frames, channel);
    return out;
}

AlignResult SolveDecoded(const std::array<DecodedCaptures, LayoutChannels>& captures,
                         cv::Size cameraSize, const AlignOptions& options)
{
    AlignResult result;
    if (options.corners) {
        const std::string bad = CheckCorners(*options.corners, cameraSize);
        if (!bad.empty()) {
            result.error = bad;
            return result;
        }
    }
    cv::Mat lit = cv::Mat::zeros(cameraSize, CV_8U);
    bool any = false;
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto& cap = captures[static_cast<std::size_t>(c)];
        if (!cap.present)
            continue;
        if (!cap.decode.ok()) {
            result.error = cap.decode.error;
            return result;
        }
        if (cap.decode.lit.size() != cameraSize) {
            result.error = Name(c) + ": decoded at another camera size";
            return result;
        }
        any = true;
        lit |= cap.decode.lit;
        result.channels[static_cast<std::size_t>(c)].validPixels = cap.decode.validPixels;
    }
    if (!any) {
        result.error = "no channel has captures";
        return result;
    }
    if (options.corners) {
        result.corners = *options.corners;
    } else {
        cv::erode(lit, lit, cv::Mat::ones(5, 5, CV_8U));
        result.corners = LargestRectangle(lit);
        const std::string bad = CheckCorners(result.corners, cameraSize);
        if (!bad.empty()) {
            result.error = "no screen could be found in the light of the channels: " + bad;
            return result;
        }
    }
    const ScreenCorners screen(result.corners);

    std::array<std::optional<ProjectorModel>, LayoutChannels> models;
    std::array<const ProjectorModel*, LayoutChannels> modelPtrs{};
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (!captures[i].present)
            continue;
        const double sx = double(captures[i].output.width()) / captures[i].input.width();
        const double sy = double(captures[i].output.height()) / captures[i].input.height();
        std::vector<cv::Point2d> out, onScreen;
        for (const BlockMatch& m : captures[i].decode.matches) {
            out.emplace_back((m.input.x + 0.5) * sx - 0.5, (m.input.y + 0.5) * sy - 0.5);
            onScreen.push_back(screen.CameraToScreen(m.camera));
        }
        models[i] = ProjectorModel::Fit(out, onScreen, captures[i].output);
        if (!models[i]) {
            result.error = Name(c) + ": the decoded positions fit no projector on a flat screen";
            return result;
        }
        modelPtrs[i] = &*models[i];
        result.channels[i].modelRms = models[i]->rms();
        if (models[i]->rms() > 2.0) {
            result.error = Name(c) + ": the decoded positions scatter by " +
                           std::to_string(models[i]->rms()) +
                           " pixels around any smooth fit: the camera or the screen moved";
            return result;
        }
    }

    const Layout layout = PlanLayout(modelPtrs);
    if (!layout.error.empty()) {
        result.error = layout.error;
        return result;
    }
    result.warnings = layout.warnings;

    ToolState scratch;
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (!models[i])
            continue;
        auto& ch = result.channels[i];
        ch.aligned = true;
        ch.content = layout.channels[i].content;
        ch.blend = layout.channels[i].blend;
        const QSize output = captures[i].output;
        std::optional<double> best;
        // What the candidates are judged by: the target over the whole
        // output, so that every cell where the tables show content is looked
        // at. The positions and the lean are the same for every candidate;
        // only the weights of the fits differ.
        const std::array<int, 4>& neighbours = layout.channels[i].neighbour;
        const double share = options.seamShare;
        const auto neighbourMiss = [&](cv::Point2d z) {
            return NeighbourMiss(z, c, neighbours, models, result.channels, captures);
        };
        ChannelTarget positions = TargetOf(*models[i], ch.content, output);
        if (share > 0.0)
            LeanOnNeighbours(positions.map, *models[i], ch.content, output, share, neighbourMiss);
        const WarpMap& wanted = positions.map;
        const std::vector<cv::Matx22d> scale = OutputPerContent(wanted);
        // The tables in `scratch`, polished where they miss by more than
        // PolishAbove, are kept when they come closer to the content than
        // any candidate before; returns their miss in output pixels.
        auto consider = [&](const WarpMap& kept) {
            PolishShown(scratch, wanted, scale, kept, output);
            const double worst =
                MeasureShown(wanted, {}, scratch.MeshX, scratch.MeshY, output).largest;
            if (!best || worst < *best) {
                best = worst;
                ch.fit = ReadWarpFit(scratch);
                ch.fit.computed = true;
                // The residual the operator reads is the one over the
                // content and its band; the entries beyond only steadied a fit.
                ch.fit.residual = MeasureWarpResidual(scratch, kept);
                ch.meshX = scratch.MeshX;
                ch.meshY = scratch.MeshY;
            }
            return MeasureShown(wanted, scale, scratch.MeshX, scratch.MeshY, output).largest;
        };
        scratch.CurrentChannel = c;
        // First the control points where the projector shows their lattice
        // points' content: the grid then follows the projector to the
        // rounding of its points, the content's edge included, which no
        // fit to the raster entries comes as close to.
        double miss = std::numeric_limits<double>::infinity();
        const auto onModel = [&](cv::Point2d lattice) {
            const cv::Point2d z(
                ch.content.x + (lattice.x + 0.5) / output.width() * ch.content.width,
                ch.content.y + (lattice.y + 0.5) / output.height() * ch.content.height);
            return models[i]->ToOutput(share > 0.0 ? z + share * neighbourMiss(z) : z);
        };
        WarpFitOptions fitOptions;
        fitOptions.mode = options.mode;
        if (options.mode != GridMode::Grid2x2 &&
            PlaceOnModel(scratch, options.mode, output, onModel)) {
            miss = consider(WithoutFar(wanted, positions));
        }
        // Where that grid still misses by more than PolishAbove (a coarser
        // grid follows the projector only on its control lines, the corners
        // of mode 2x2 not at all), several fits to the raster entries. A band around the content
        // that weighs little lets the content's own entries be met more closely, one that weighs as
        // much keeps the grid's edge from wandering, one that weighs most next to the edge holds
        // the pixels drawn from both, and the entries beyond the band, faintly weighed, hold the
        // grid together where the content leaves much of the output unused.
        for (const TargetWeights& weights : Candidates) {
            if (miss <= PolishAbove)
                break;
            WarpMap target = Weighed(positions, weights);
            scratch.CurrentChannel = c;
            WarpFitResult fit;
            for (int pass = 0; pass < 3; ++pass) {
                fit = FitWarp(target, output.width(), output.height(), fitOptions);
                if (!fit.computed)
                    break;
                ApplyWarpFit(scratch, fit);
                CalcWarpTable(scratch);
                // Raster points where the tables fell back to the
                // out-of-picture value lie too far outside the warped grid
                // for any fit: the fit is run again without them.
                if (!ForgetUnreachable(target, scratch.MeshX, scratch.MeshY))
                    break;
            }
            if (fit.computed)
                miss = std::min(miss, consider(WithoutFar(target, positions)));
        }
        if (!best) {
            result.error = Name(c) + ": no warp of the box can follow this projector";
            return result;
        }
    }
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (!models[i])
            continue;
        for (int n : layout.channels[i].neighbour)
            if (n >= 0)
                result.channels[i].seams.push_back(
                    MeasureSeam(c, n, models, result.channels, captures));
    }
    return result;
}

void ApplyAlignment(ToolState& state, const AlignResult& result)
{
    const int current = state.CurrentChannel;
    for (int c = 0; c < LayoutChannels; ++c) {
        const auto& ch = result.channels[static_cast<std::size_t>(c)];
        if (!ch.aligned)
            continue;
        state.CurrentChannel = c;
        ApplyWarpFit(state, ch.fit);
        CalcWarpTable(state);
        ChannelState& s = state.current();
        s.EdgeLeft = ch.blend[Left];
        s.EdgeRight = ch.blend[Right];
        s.EdgeTop = ch.blend[Top];
        s.EdgeBottom = ch.blend[Bottom];
    }
    state.CurrentChannel = current;
    if (result.channels[static_cast<std::size_t>(current & 3)].aligned)
        CalcWarpTable(state);
}

} // namespace zevir::align
