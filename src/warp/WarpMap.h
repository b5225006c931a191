// A warp given as samples: for points of the output, the position of the
// unwarped picture shown there, in the pixels the mesh tables use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zevir {

// Samples of a map on a regular grid over the output. Sample (i, j) sits at
// output position (originX + i * spacingX, originY + j * spacingY) and holds
// the position of the unwarped picture shown there. Between samples the map
// is read bilinearly; beyond the outer samples it is extended linearly from
// the outermost cell, as far as one spacing or 16 output pixels, whichever
// is more (so a map with one sample per output pixel reaches the last mesh
// entry, which may lie up to 16 pixels past the picture); further out it is
// not known.
// A position is known only where every sample it is read from is valid and
// finite; a sample with no weight at that position (a position on a sample
// or on the line between two) is not read.
struct WarpMap {
    int columns = 0;
    int rows = 0;
    double originX = 0.0;
    double originY = 0.0;
    double spacingX = 1.0;
    double spacingY = 1.0;
    // Row by row: sample (i, j) is entry j * columns + i.
    std::vector<float> x;
    std::vector<float> y;
    // 1 = valid; empty means every sample is valid.
    std::vector<std::uint8_t> valid;
    // How much the fit weighs each sample against the others (1 is the
    // usual weight, 0 none at all); empty means 1 everywhere.
    std::vector<float> weight;

    // A map with one sample per output pixel (sample (i, j) at output pixel
    // (i, j)), holding the identity, every sample valid.
    static WarpMap AtOutputPixels(int width, int height);

    std::size_t Index(int i, int j) const
    {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(i);
    }
    void Set(int i, int j, float px, float py, bool isValid = true);

    // Whether the arrays match columns and rows (valid and weight may be empty) and the
    // sample grid is usable: at least 2 x 2 samples, finite origin, finite
    // positive spacings.
    bool WellFormed() const;

    // The map at output position (ox, oy); false where it is not known or
    // the map is not well formed.
    bool At(double ox, double oy, double& px, double& py) const;
    // The same, with the samples' weight read as the position is (a weight
    // that is not finite or below 0 reads as 0).
    bool At(double ox, double oy, double& px, double& py, double& pw) const;
};

} // namespace zevir
