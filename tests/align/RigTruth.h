// The rig's truth about tables: which picture position the box shows at an
// output position, worked out from the table words alone.
#pragma once

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "protocol/MeshTable.h"
#include "rig/VirtualRig.h"

namespace zevir::test {

// Whether the four raster points around output position (x, y) all hold
// positions inside a w x h picture (widened by `margin` pixels each way): a
// pixel drawn from inside the warp grid, not from the entries the box
// extrapolates far past the content's edge.
inline bool DrawnFromInside(const MeshTable& mx, const MeshTable& my, double x, double y, double w,
                            double h, double margin = 0.0)
{
    const int c = static_cast<int>(std::floor(x / 16)), r = static_cast<int>(std::floor(y / 16));
    if (c < 0 || r < 0 || c + 1 >= MeshTable::Cols || r + 1 >= MeshTable::Rows)
        return false;
    for (int i = c; i <= c + 1; ++i)
        for (int j = r; j <= r + 1; ++j) {
            const std::uint16_t wx =
                mx.words[static_cast<std::size_t>(i) * 78 + static_cast<std::size_t>(j)];
            const std::uint16_t wy =
                my.words[static_cast<std::size_t>(i) * 78 + static_cast<std::size_t>(j)];
            const double px = (wx >= 0xC000 ? wx - 65536.0 : double(wx)) / 16.0;
            const double py = (wy >= 0xC000 ? wy - 65536.0 : double(wy)) / 16.0;
            if (px < -margin || py < -margin || px > w - 1 + margin || py > h - 1 + margin)
                return false;
        }
    return true;
}

// The picture position the tables put at output position (x, y): the four
// raster nodes around it blended by distance, straight from the words.
inline cv::Point2d ShownAt(const MeshTable& mx, const MeshTable& my, double x, double y)
{
    const int c = std::clamp(static_cast<int>(std::floor(x / 16)), 0, MeshTable::Cols - 2);
    const int r = std::clamp(static_cast<int>(std::floor(y / 16)), 0, MeshTable::Rows - 2);
    const double a = x / 16 - c, b = y / 16 - r;
    auto word = [](const MeshTable& t, int i, int j) {
        const std::uint16_t w =
            t.words[static_cast<std::size_t>(i) * 78 + static_cast<std::size_t>(j)];
        return (w >= 0xC000 ? w - 65536.0 : double(w)) / 16.0;
    };
    auto at = [&](const MeshTable& t) {
        return (1 - a) * (1 - b) * word(t, c, r) + a * (1 - b) * word(t, c + 1, r) +
               (1 - a) * b * word(t, c, r + 1) + a * b * word(t, c + 1, r + 1);
    };
    return {at(mx), at(my)};
}

// Output position where the tables show picture position u (Newton from `p`).
inline cv::Point2d FindShown(const MeshTable& mx, const MeshTable& my, cv::Point2d u, cv::Point2d p)
{
    for (int i = 0; i < 10; ++i) {
        const cv::Point2d t = ShownAt(mx, my, p.x, p.y);
        const cv::Point2d dx = ShownAt(mx, my, p.x + 0.5, p.y) - ShownAt(mx, my, p.x - 0.5, p.y);
        const cv::Point2d dy = ShownAt(mx, my, p.x, p.y + 0.5) - ShownAt(mx, my, p.x, p.y - 0.5);
        const double det = dx.x * dy.y - dy.x * dx.y;
        const cv::Point2d r = u - t;
        p += cv::Point2d((dy.y * r.x - dy.x * r.y) / det, (-dx.y * r.x + dx.x * r.y) / det);
    }
    return p;
}

inline QPointF Metres(const rig::VirtualRig& rig, cv::Point2d unit)
{
    return {unit.x * rig.screenSize().width(), unit.y * rig.screenSize().height()};
}

struct ContentError {
    double rms = 0.0, max = 0.0;
    int pixels = 0;
};

// How far from where `rect` (screen coordinates 0..1) puts it each output
// pixel of `channel` that shows content lands, in output pixels: the pixels
// drawn from the content's raster entries and those of one raster step
// around it, the content's edge included (not those drawn from the entries
// the box extrapolates far past the edge).
inline ContentError MeasureContent(const rig::VirtualRig& rig, int channel, const MeshTable& mx,
                                   const MeshTable& my, const cv::Rect2d& rect)
{
    const double w = rig.options().output.width(), h = rig.options().output.height();
    ContentError out;
    double sum = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const cv::Point2d u = ShownAt(mx, my, x, y);
            if (u.x < 0 || u.y < 0 || u.x > w - 1 || u.y > h - 1 ||
                !DrawnFromInside(mx, my, x, y, w, h, MeshTable::PixelsPerPoint))
                continue;
            const cv::Point2d want(rect.x + (u.x + 0.5) / w * rect.width,
                                   rect.y + (u.y + 0.5) / h * rect.height);
            const auto should = rig.ScreenToProjector(channel, Metres(rig, want));
            if (!should)
                continue;
            const double e = std::hypot(should->x() - x, should->y() - y);
            sum += e * e;
            out.max = std::max(out.max, e);
            ++out.pixels;
        }
    out.rms = out.pixels ? std::sqrt(sum / out.pixels) : 0.0;
    return out;
}

struct Seam {
    int a = 0, b = 0;
    double mean = 0.0, max = 0.0;
    int samples = 0;
};

// Seams: a screen point both content rectangles hold is shown by both
// channels; where each truly puts it, apart in output pixels of the first.
// Only channels that share a band as long as one of their sides are
// neighbours. A point counts where both draw it from raster entries the
// fit was given (the content and one raster step around it): a band
// narrower than a raster cell is measured too.
inline std::vector<Seam> MeasureSeams(const rig::VirtualRig& rig,
                                      const std::array<MeshTable, 4>& tx,
                                      const std::array<MeshTable, 4>& ty,
                                      const std::array<cv::Rect2d, 4>& rects)
{
    std::vector<Seam> seams;
    const double w = rig.options().output.width(), h = rig.options().output.height();
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const auto ia = static_cast<std::size_t>(a);
            const cv::Rect2d shared = rects[ia] & rects[static_cast<std::size_t>(b)];
            if (shared.width <= 0 || shared.height <= 0 ||
                (shared.width < 0.5 * rects[ia].width && shared.height < 0.5 * rects[ia].height))
                continue;
            Seam seam{a, b, 0.0, 0.0, 0};
            for (int j = 0; j < 12; ++j)
                for (int k = 0; k < 12; ++k) {
                    const cv::Point2d z(shared.x + (k + 0.5) / 12 * shared.width,
                                        shared.y + (j + 0.5) / 12 * shared.height);
                    QPointF landed[2];
                    bool interior = true;
                    double metresPerPixel = 0;
                    for (int s = 0; s < 2; ++s) {
                        const int c = s == 0 ? a : b;
                        const auto ic = static_cast<std::size_t>(c);
                        const cv::Rect2d& r = rects[ic];
                        const cv::Point2d u((z.x - r.x) / r.width * w - 0.5,
                                            (z.y - r.y) / r.height * h - 0.5);
                        const auto guess = rig.ScreenToProjector(c, Metres(rig, z));
                        if (!guess) {
                            interior = false;
                            continue;
                        }
                        const cv::Point2d x =
                            FindShown(tx[ic], ty[ic], u, {guess->x(), guess->y()});
                        interior = interior && DrawnFromInside(tx[ic], ty[ic], x.x, x.y, w, h,
                                                               MeshTable::PixelsPerPoint);
                        landed[s] = rig.ProjectorToScreen(c, QPointF(x.x, x.y));
                        if (s == 0) {
                            const QPointF next = rig.ProjectorToScreen(c, QPointF(x.x + 1, x.y));
                            metresPerPixel =
                                std::hypot(next.x() - landed[0].x(), next.y() - landed[0].y());
                        }
                    }
                    if (!interior)
                        continue;
                    const double d =
                        std::hypot(landed[0].x() - landed[1].x(), landed[0].y() - landed[1].y()) /
                        metresPerPixel;
                    seam.mean += d;
                    seam.max = std::max(seam.max, d);
                    ++seam.samples;
                }
            if (seam.samples)
                seam.mean /= seam.samples;
            seams.push_back(seam);
        }
    return seams;
}

} // namespace zevir::test
