#include "warp/RasterTargets.h"

#include <algorithm>
#include <cmath>

namespace zevir {

RasterTargets::RasterTargets(const WarpMap& map, int lastCol, int lastRow)
{
    const int cols = std::clamp(lastCol + 1, 0, MeshTable::Cols);
    const int rows = std::clamp(lastRow + 1, 0, MeshTable::Rows);
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            double px = 0.0, py = 0.0, pw = 1.0;
            if (!map.At(16.0 * i, 16.0 * j, px, py, pw))
                continue;
            word_.push_back(i * MeshTable::Rows + j);
            wantX_.push_back(static_cast<float>(px));
            wantY_.push_back(static_cast<float>(py));
            scale_.push_back(static_cast<float>(std::sqrt(std::min(pw, 1e6))));
        }
    }
}

void RasterTargets::Differences(const ToolState& state, std::vector<float>& out) const
{
    out.resize(2 * word_.size());
    for (std::size_t e = 0; e < word_.size(); ++e) {
        const auto w = static_cast<std::size_t>(word_[e]);
        out[2 * e] = scale_[e] * static_cast<float>(MeshWordPixels(state.MeshX.words[w]) - wantX_[e]);
        out[2 * e + 1] =
            scale_[e] * static_cast<float>(MeshWordPixels(state.MeshY.words[w]) - wantY_[e]);
    }
}

WarpResidual RasterTargets::Residual(const ToolState& state) const
{
    WarpResidual res;
    double sum = 0.0;
    for (std::size_t e = 0; e < word_.size(); ++e) {
        const auto w = static_cast<std::size_t>(word_[e]);
        const double dx = MeshWordPixels(state.MeshX.words[w]) - wantX_[e];
        const double dy = MeshWordPixels(state.MeshY.words[w]) - wantY_[e];
        const double d2 = dx * dx + dy * dy;
        sum += d2;
        const double d = std::sqrt(d2);
        if (d > res.max || res.points == 0) {
            res.max = d;
            res.maxAtX = 16 * (word_[e] / MeshTable::Rows);
            res.maxAtY = 16 * (word_[e] % MeshTable::Rows);
        }
        ++res.points;
    }
    if (res.points > 0)
        res.rms = std::sqrt(sum / res.points);
    return res;
}

} // namespace zevir
