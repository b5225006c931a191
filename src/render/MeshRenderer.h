// The picture a channel outputs, computed from its mesh tables the way the box
// applies them: at output pixel (16 i, 16 j) the box shows the input picture's
// position (MeshX / 16, MeshY / 16), and between the raster nodes the position
// is the bilinear blend of the four nodes around the pixel.
#pragma once

#include <QImage>

#include <cstdint>

#include "protocol/MeshTable.h"

namespace zevir {

// Black, where the box shows nothing of the input picture.
inline constexpr QRgb OutsideColour = 0xFF000000u;

// Output pixel (x, y) shows the input pixel at (floor(sx + 0.5), floor(sy + 0.5))
// or black where that lies outside the input picture, or where the pixel's
// right or lower raster node lies beyond the tables. `picture` is the input
// picture at the output's size; the result has the same size, Format_RGB32.
// Exact integer arithmetic: the blend of four words with weights in 1/16 steps
// is a whole multiple of 1/4096 pixel.
QImage RenderWarpedPicture(const MeshTable& meshX, const MeshTable& meshY, const QImage& picture);

// The same picture, one pixel at a time straight from the definition; the
// measure and the check for the fast path above.
QImage RenderWarpedPicturePerPixel(const MeshTable& meshX, const MeshTable& meshY,
                                   const QImage& picture);

} // namespace zevir
