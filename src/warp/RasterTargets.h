// A map read at the raster points the mesh tables sample: for every entry
// (16 i, 16 j) of a channel's tables where the map is known, the position the
// table should hold there; and how far a pair of tables lies from them.
#pragma once

#include <cstdint>
#include <vector>

#include "model/ToolState.h"
#include "warp/WarpFit.h"
#include "warp/WarpMap.h"

namespace zevir {

class RasterTargets {
  public:
    // The entries of mesh columns 0..lastCol and mesh rows 0..lastRow, each
    // limited to what the tables hold.
    RasterTargets(const WarpMap& map, int lastCol, int lastRow);

    int Count() const { return static_cast<int>(word_.size()); }
    // Index of entry e in MeshTable::words, and where the map wants it.
    std::size_t Word(int e) const { return static_cast<std::size_t>(word_[Slot(e)]); }
    float WantedX(int e) const { return wantX_[Slot(e)]; }
    float WantedY(int e) const { return wantY_[Slot(e)]; }

    // Table minus wanted position per entry, x and y side by side, in pixels
    // scaled by the square root of the entry's weight in the map, so that
    // their squares sum to the weighted squared distance the fit lowers.
    void Differences(const ToolState& state, std::vector<float>& out) const;
    // Distances as they are, unweighted.
    WarpResidual Residual(const ToolState& state) const;

  private:
    std::size_t Slot(int e) const { return static_cast<std::size_t>(e); }

    std::vector<std::int32_t> word_;
    std::vector<float> wantX_, wantY_;
    // Square root of each entry's weight.
    std::vector<float> scale_;
};

// The position in pixels that a table word stands for.
inline double MeshWordPixels(std::uint16_t word)
{
    return DecodeMeshWord(word) / 16.0;
}

} // namespace zevir
