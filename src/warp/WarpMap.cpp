#include "warp/WarpMap.h"

#include <algorithm>
#include <cmath>

namespace zevir {

namespace {

// The mesh tables sample every 16 output pixels.
constexpr double ExtensionPixels = 16.0;

// Where along one axis of samples a position falls: the first sample of the
// cell it is read from and the fraction into that cell, which lies outside
// 0..1 only in the extension beyond the outer samples.
bool Locate(double position, double origin, double spacing, int count, int& cell, double& t)
{
    const double f = (position - origin) / spacing;
    // In samples; a little slack so that a position on the edge of the
    // extension, computed in floating point, still counts.
    const double reach = std::max(1.0, ExtensionPixels / spacing) + 1e-9;
    if (!(f >= -reach && f <= double(count - 1) + reach))
        return false;
    cell = static_cast<int>(std::clamp(std::floor(f), 0.0, double(count - 2)));
    t = f - cell;
    return true;
}

} // namespace

WarpMap WarpMap::AtOutputPixels(int width, int height)
{
    WarpMap map;
    map.columns = std::max(width, 0);
    map.rows = std::max(height, 0);
    const std::size_t n =
        static_cast<std::size_t>(map.columns) * static_cast<std::size_t>(map.rows);
    map.x.resize(n);
    map.y.resize(n);
    for (int j = 0; j < map.rows; ++j) {
        for (int i = 0; i < map.columns; ++i) {
            map.x[map.Index(i, j)] = static_cast<float>(i);
            map.y[map.Index(i, j)] = static_cast<float>(j);
        }
    }
    return map;
}

void WarpMap::Set(int i, int j, float px, float py, bool isValid)
{
    if (i < 0 || j < 0 || i >= columns || j >= rows)
        return;
    const std::size_t k = Index(i, j);
    if (k >= x.size() || k >= y.size())
        return;
    x[k] = px;
    y[k] = py;
    if (!isValid && valid.empty())
        valid.assign(x.size(), 1);
    if (k < valid.size())
        valid[k] = isValid ? 1 : 0;
}

bool WarpMap::WellFormed() const
{
    if (columns < 2 || rows < 2)
        return false;
    const std::size_t n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (x.size() != n || y.size() != n || (!valid.empty() && valid.size() != n) ||
        (!weight.empty() && weight.size() != n))
        return false;
    return std::isfinite(originX) && std::isfinite(originY) && std::isfinite(spacingX) &&
           std::isfinite(spacingY) && spacingX > 0.0 && spacingY > 0.0;
}

bool WarpMap::At(double ox, double oy, double& px, double& py) const
{
    double unused = 0.0;
    return At(ox, oy, px, py, unused);
}

bool WarpMap::At(double ox, double oy, double& px, double& py, double& pw) const
{
    if (!WellFormed())
        return false;
    int i = 0, j = 0;
    double s = 0.0, t = 0.0;
    if (!Locate(ox, originX, spacingX, columns, i, s) || !Locate(oy, originY, spacingY, rows, j, t))
        return false;
    const std::size_t k[4] = {Index(i, j), Index(i + 1, j), Index(i, j + 1), Index(i + 1, j + 1)};
    const double w[4] = {(1.0 - s) * (1.0 - t), s * (1.0 - t), (1.0 - s) * t, s * t};
    // A sample of the cell whose weight is zero is not read: a position on a
    // sample, or on the line between two, stays known when the samples
    // beyond it are not (the last known row or column of a masked map).
    double sx = 0.0, sy = 0.0, sw = 0.0;
    for (int n = 0; n < 4; ++n) {
        if (w[n] == 0.0)
            continue;
        const std::size_t q = k[n];
        if (!valid.empty() && valid[q] == 0)
            return false;
        if (!std::isfinite(x[q]) || !std::isfinite(y[q]))
            return false;
        sx += w[n] * x[q];
        sy += w[n] * y[q];
        const double sampleWeight = weight.empty() ? 1.0 : double(weight[q]);
        sw += w[n] * (std::isfinite(sampleWeight) && sampleWeight > 0.0 ? sampleWeight : 0.0);
    }
    px = sx;
    py = sy;
    pw = sw;
    return std::isfinite(px) && std::isfinite(py);
}

} // namespace zevir
