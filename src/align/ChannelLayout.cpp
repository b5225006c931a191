#include "align/ChannelLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "protocol/MeshTable.h"

namespace zevir::align {

namespace {

constexpr int EdgeSamples = 96;
// Content edges stay a raster step of the tables inside a footprint, so
// every content pixel lies between raster points inside the output.
constexpr double EdgeMarginPixels = 2.0;
constexpr int MinBlend = 50, MaxBlend = 800;

struct Footprint {
    double leftMax = -1e9, rightMin = 1e9, topMax = -1e9, bottomMin = 1e9;
    cv::Point2d centre;
    cv::Point2d size; // across and down through the centre, screen units
    double pixelsPerUnitX = 0, pixelsPerUnitY = 0;
};

bool Inside01(double v)
{
    return v >= 0.0 && v <= 1.0;
}

Footprint Measure(const ProjectorModel& m)
{
    Footprint f;
    // The tables' last raster column and row inside the output: content
    // further out would be drawn from raster points beyond the output.
    const int step = MeshTable::PixelsPerPoint;
    const double w = (m.outputSize().width() - 1) / step * step;
    const double h = (m.outputSize().height() - 1) / step * step;
    for (int i = 0; i <= EdgeSamples; ++i) {
        const double t = static_cast<double>(i) / EdgeSamples;
        const cv::Point2d l = m.ToScreen({0, t * h}), r = m.ToScreen({w, t * h});
        const cv::Point2d top = m.ToScreen({t * w, 0}), b = m.ToScreen({t * w, h});
        if (Inside01(l.y))
            f.leftMax = std::max(f.leftMax, l.x);
        if (Inside01(r.y))
            f.rightMin = std::min(f.rightMin, r.x);
        if (Inside01(top.x))
            f.topMax = std::max(f.topMax, top.y);
        if (Inside01(b.x))
            f.bottomMin = std::min(f.bottomMin, b.y);
    }
    f.centre = m.ToScreen({w / 2, h / 2});
    f.size = {std::abs(m.ToScreen({w, h / 2}).x - m.ToScreen({0, h / 2}).x),
              std::abs(m.ToScreen({w / 2, h}).y - m.ToScreen({w / 2, 0}).y)};
    const cv::Point2d dx = m.ToScreen({w / 2 + 1, h / 2}) - f.centre;
    const cv::Point2d dy = m.ToScreen({w / 2, h / 2 + 1}) - f.centre;
    f.pixelsPerUnitX = 1.0 / std::max(1e-12, std::hypot(dx.x, dx.y));
    f.pixelsPerUnitY = 1.0 / std::max(1e-12, std::hypot(dy.x, dy.y));
    return f;
}

// Indices 0.. of groups of nearby values, in increasing order of value.
std::vector<int> Group(const std::vector<double>& values, double gap, int& groups)
{
    std::vector<std::size_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return values[a] < values[b]; });
    std::vector<int> group(values.size(), 0);
    groups = order.empty() ? 0 : 1;
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (values[order[k]] - values[order[k - 1]] > gap)
            ++groups;
        group[order[k]] = groups - 1;
    }
    return group;
}

std::string Name(int channel)
{
    return "CH " + std::to_string(channel + 1);
}

} // namespace

Layout PlanLayout(const std::array<const ProjectorModel*, LayoutChannels>& models)
{
    Layout out;
    std::vector<int> used;
    std::array<Footprint, LayoutChannels> foot{};
    for (int c = 0; c < LayoutChannels; ++c)
        if (models[static_cast<std::size_t>(c)]) {
            used.push_back(c);
            foot[static_cast<std::size_t>(c)] = Measure(*models[static_cast<std::size_t>(c)]);
        }
    if (used.empty()) {
        out.error = "no channel to place";
        return out;
    }
    std::vector<double> xs, ys;
    cv::Point2d size(0, 0);
    for (int c : used) {
        const Footprint& f = foot[static_cast<std::size_t>(c)];
        xs.push_back(f.centre.x);
        ys.push_back(f.centre.y);
        size += f.size / static_cast<double>(used.size());
    }
    // Centres of one column differ by the projectors' tilt; of two columns
    // by most of a footprint. Screen units differ across and down (a row of
    // four spans 0..1 across in four footprints and down in less than one),
    // so the gap is measured in footprints.
    const std::vector<int> col = Group(xs, 0.5 * size.x, out.columns);
    const std::vector<int> row = Group(ys, 0.5 * size.y, out.rows);
    std::vector<int> cell(static_cast<std::size_t>(out.columns * out.rows), -1);
    for (std::size_t k = 0; k < used.size(); ++k) {
        auto& slot = cell[static_cast<std::size_t>(row[k] * out.columns + col[k])];
        if (slot >= 0 || out.columns * out.rows != static_cast<int>(used.size())) {
            out.error = "the projectors do not form a row, a column or a full grid on the screen";
            return out;
        }
        slot = used[k];
        auto& p = out.channels[static_cast<std::size_t>(used[k])];
        p.used = true;
        p.column = col[k];
        p.row = row[k];
    }

    // Shared edges: a column begins where its last projector begins and ends
    // where its first one ends; the outer edges are the screen's.
    std::vector<double> left(static_cast<std::size_t>(out.columns), 0.0), right(left.size(), 1.0),
        top(static_cast<std::size_t>(out.rows), 0.0), bottom(top.size(), 1.0);
    for (int c : used) {
        const auto& f = foot[static_cast<std::size_t>(c)];
        const auto& p = out.channels[static_cast<std::size_t>(c)];
        const double mx = EdgeMarginPixels / f.pixelsPerUnitX;
        const double my = EdgeMarginPixels / f.pixelsPerUnitY;
        auto& l = left[static_cast<std::size_t>(p.column)];
        auto& r = right[static_cast<std::size_t>(p.column)];
        auto& t = top[static_cast<std::size_t>(p.row)];
        auto& b = bottom[static_cast<std::size_t>(p.row)];
        l = std::max(l, f.leftMax + mx);
        r = std::min(r, f.rightMin - mx);
        t = std::max(t, f.topMax + my);
        b = std::min(b, f.bottomMin - my);
    }
    for (int c : used) {
        auto& p = out.channels[static_cast<std::size_t>(c)];
        const double l = left[static_cast<std::size_t>(p.column)];
        const double r = right[static_cast<std::size_t>(p.column)];
        const double t = top[static_cast<std::size_t>(p.row)];
        const double b = bottom[static_cast<std::size_t>(p.row)];
        if (!(r - l > 0.01) || !(b - t > 0.01)) {
            out.error = Name(c) + " lights too little of the screen to carry content";
            return out;
        }
        p.content = cv::Rect2d(l, t, r - l, b - t);
    }
    auto at = [&](int column, int rowIndex) {
        if (column < 0 || rowIndex < 0 || column >= out.columns || rowIndex >= out.rows)
            return -1;
        return cell[static_cast<std::size_t>(rowIndex * out.columns + column)];
    };
    for (int c : used) {
        auto& p = out.channels[static_cast<std::size_t>(c)];
        p.neighbour = {at(p.column - 1, p.row), at(p.column + 1, p.row), at(p.column, p.row - 1),
                       at(p.column, p.row + 1)};
        const int width = models[static_cast<std::size_t>(c)]->outputSize().width();
        const int height = models[static_cast<std::size_t>(c)]->outputSize().height();
        for (int side = 0; side < 4; ++side) {
            const int n = p.neighbour[static_cast<std::size_t>(side)];
            if (n < 0)
                continue;
            const cv::Rect2d& a = p.content;
            const cv::Rect2d& o = out.channels[static_cast<std::size_t>(n)].content;
            double overlap = 0, share = 0;
            if (side == Left || side == Right) {
                overlap = side == Right ? a.x + a.width - o.x : o.x + o.width - a.x;
                share = overlap / a.width * width;
            } else {
                overlap = side == Bottom ? a.y + a.height - o.y : o.y + o.height - a.y;
                share = overlap / a.height * height;
            }
            if (overlap <= 0) {
                out.error = Name(c) + " and " + Name(n) + " do not overlap on the screen";
                return out;
            }
            const int px = static_cast<int>(std::lround(share));
            if (px < MinBlend) {
                out.warnings.push_back(Name(c) + ": the overlap with " + Name(n) + " is " +
                                       std::to_string(px) +
                                       " pixels, narrower than the narrowest blend (50): "
                                       "no blend on that side");
                continue;
            }
            p.blend[static_cast<std::size_t>(side)] = std::min(px, MaxBlend);
        }
    }
    return out;
}

} // namespace zevir::align
