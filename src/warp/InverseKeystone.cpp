#include "warp/InverseKeystone.h"

#include <cmath>

namespace zevir {

std::optional<PointD> InverseKeystone(const ChannelState& ch, double x, double y)
{
    if (ch.OutputWidth <= 0 || ch.OutputHeight <= 0)
        return std::nullopt;
    const double W = ch.OutputWidth, H = ch.OutputHeight;
    const auto& p = ch.CornerPos;
    const double x0 = p[0].x, y0 = p[0].y;
    // The coefficients of the forward transform, as the computation forms them.
    const double a1 = (p[1].x - x0) / W, b1 = (p[1].y - y0) / H;
    const double a2 = (p[2].x - x0) / W, b2 = (p[2].y - y0) / H;
    const double a3 = (p[3].x - x0) / W, b3 = (p[3].y - y0) / H;
    const double D1 = a1 * b2 - a2 * b1, D2 = a1 * b3 - a3 * b1, D3 = a2 * b3 - a3 * b2;
    const double g = D2 - D1, gh = -D3 - D1, g0 = D3 + D1 - D2;
    const double px = a1 * D3, qx = -D2 * a2, py = b1 * D3, qy = -D2 * b2;

    // s = (px u + qx v) / den and t = (py u + qy v) / den with den = g u + gh v + g0:
    // two linear equations in u and v.
    const double s = (x - x0) / W, t = (y - y0) / H;
    const double m11 = s * g - px, m12 = s * gh - qx, r1 = -s * g0;
    const double m21 = t * g - py, m22 = t * gh - qy, r2 = -t * g0;
    const double det = m11 * m22 - m12 * m21;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return std::nullopt;
    const double u = (r1 * m22 - m12 * r2) / det;
    const double v = (m11 * r2 - r1 * m21) / det;
    if (!std::isfinite(u) || !std::isfinite(v))
        return std::nullopt;
    return PointD{u * W, v * H};
}

} // namespace zevir
