// The mesh of one channel in the forms other programs read: CSV of every
// mesh point, and the 2D warp file of VESA MPCDI (a PFM image of normalised
// positions) so that a media server can apply the same warp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "persistence/MeshExport.h"

namespace zevir {

// "column,row,x,y" and one line per mesh point that covers the output, row
// by row; x and y are the picture position the point shows, in pixels.
std::string MeshCsv(const MeshExportResult& mesh);

// PFM: "PF\n<width> <height>\n-1.0\n", then little-endian 32-bit floats,
// three per mesh point (x / output width, y / output height, 0), the
// bottom row first. Mesh point (c, r) lies at output pixel (16c, 16r).
std::vector<std::uint8_t> MeshPfm(const MeshExportResult& mesh);

} // namespace zevir
