#include "render/MeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zevir {

namespace {

constexpr int NodeSpacing = 16;
constexpr int NodeShift = 4;
// Blend weights sum to 16 x 16 and the words are in sixteenths: 4096 per pixel.
constexpr int PositionShift = 12;
constexpr std::int32_t Half = 1 << (PositionShift - 1);

QImage AsRgb32(const QImage& picture)
{
    if (picture.format() == QImage::Format_RGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

void Decode(const MeshTable& table, std::array<std::int32_t, MeshTable::Words>& out)
{
    for (std::size_t k = 0; k < MeshTable::Words; ++k)
        out[k] = DecodeMeshWord(table.words[k]);
}

} // namespace

QImage RenderWarpedPicture(const MeshTable& meshX, const MeshTable& meshY, const QImage& picture)
{
    const QImage src = AsRgb32(picture);
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull() || w == 0 || h == 0)
        return out;

    static thread_local std::array<std::int32_t, MeshTable::Words> tx, ty;
    Decode(meshX, tx);
    Decode(meshY, ty);

    const auto* pixels = reinterpret_cast<const QRgb*>(src.constBits());
    const qsizetype stride = src.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
    // Pixels whose right node is column 125 or beyond show black.
    const int coveredWidth = std::min(w, (MeshTable::Cols - 1) * NodeSpacing);

    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int j = y >> NodeShift;
        if (j + 1 >= MeshTable::Rows) {
            std::fill(row, row + w, OutsideColour);
            continue;
        }
        const std::int32_t b = y & (NodeSpacing - 1);
        const std::int32_t nb = NodeSpacing - b;
        for (int x0 = 0; x0 < coveredWidth; x0 += NodeSpacing) {
            const std::size_t left =
                static_cast<std::size_t>(x0 >> NodeShift) * MeshTable::Rows + j;
            const std::size_t right = left + MeshTable::Rows;
            // Values on the pixel row at the left and right node columns, times 16.
            const std::int32_t lx = tx[left] * nb + tx[left + 1] * b;
            const std::int32_t rx = tx[right] * nb + tx[right + 1] * b;
            const std::int32_t ly = ty[left] * nb + ty[left + 1] * b;
            const std::int32_t ry = ty[right] * nb + ty[right + 1] * b;
            const std::int32_t stepX = rx - lx, stepY = ry - ly;
            std::int32_t sx = lx * NodeSpacing + Half;
            std::int32_t sy = ly * NodeSpacing + Half;
            QRgb* dst = row + x0;
            const int n = std::min(NodeSpacing, coveredWidth - x0);
            for (int a = 0; a < n; ++a, sx += stepX, sy += stepY) {
                // Arithmetic shifts floor negative positions too.
                const std::int32_t px = sx >> PositionShift;
                const std::int32_t py = sy >> PositionShift;
                dst[a] =
                    (static_cast<std::uint32_t>(px) < uw && static_cast<std::uint32_t>(py) < uh)
                        ? pixels[py * stride + px]
                        : OutsideColour;
            }
        }
        std::fill(row + coveredWidth, row + w, OutsideColour);
    }
    return out;
}

QImage RenderWarpedPicturePerPixel(const MeshTable& meshX, const MeshTable& meshY,
                                   const QImage& picture)
{
    const QImage src = AsRgb32(picture);
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const auto node = [](const MeshTable& t, int i, int j) {
        return double(DecodeMeshWord(
            t.words[static_cast<std::size_t>(i) * MeshTable::Rows + static_cast<std::size_t>(j)]));
    };
    const auto blend = [&](const MeshTable& t, int i, int j, double fx, double fy) {
        return node(t, i, j) * (1 - fx) * (1 - fy) + node(t, i + 1, j) * fx * (1 - fy) +
               node(t, i, j + 1) * (1 - fx) * fy + node(t, i + 1, j + 1) * fx * fy;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = x / NodeSpacing, j = y / NodeSpacing;
            QRgb colour = OutsideColour;
            if (i + 1 < MeshTable::Cols && j + 1 < MeshTable::Rows) {
                const double fx = (x % NodeSpacing) / double(NodeSpacing);
                const double fy = (y % NodeSpacing) / double(NodeSpacing);
                const double sx = blend(meshX, i, j, fx, fy) / NodeSpacing;
                const double sy = blend(meshY, i, j, fx, fy) / NodeSpacing;
                const int px = static_cast<int>(std::floor(sx + 0.5));
                const int py = static_cast<int>(std::floor(sy + 0.5));
                if (src.valid(px, py))
                    colour = src.pixel(px, py);
            }
            out.setPixel(x, y, colour);
        }
    }
    return out;
}

} // namespace zevir
