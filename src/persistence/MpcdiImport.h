// Importing an MPCDI file: the archive and its documents are read and
// checked completely first (ReadMpcdi), then each region's warp is fitted
// to its channel's control points (FitMpcdi) into a project in memory.
// Nothing outside the result changes; writing or loading it is the caller's.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/AlphaRamp.h"
#include "persistence/MpcdiDocument.h"
#include "persistence/PfmImage.h"
#include "persistence/ProjectFile.h"
#include "persistence/ZipArchive.h"
#include "warp/WarpFit.h"

namespace zevir {

struct MpcdiImportOptions {
    // The grid mode to fit in; without it, the mode the file names for the
    // region, or 17x17.
    std::optional<GridMode> grid;
    // Region id -> channel 0..3. Empty: the regions in document order.
    std::map<std::string, int> regionToChannel;
    ZipLimits limits;
};

// Told how far a long step has got, between its parts: `done` of `total`
// regions (or channels). Returning false stops the work there; what it gives
// then is incomplete and says so.
using MpcdiSteps = std::function<bool(int done, int total)>;

struct MpcdiRegionData {
    MpcdiRegion region;
    int channel = 0;
    PfmImage warp;
    std::optional<MeasuredZones> zones; // when the region has an alpha map
};

struct MpcdiContent {
    MpcdiDocument document;
    std::vector<MpcdiRegionData> regions; // those that go to a channel
    std::vector<std::string> warnings;
};

// The archive's content for the channels, or nothing with one line in error
// naming the part ("mpcdi.xml: line 3: ...", "region \"A\": warp file
// \"a.pfm\": ..."). `steps` hears once the document is read (0 of n) and
// after each region decoded; when it stops the reading, nothing is returned
// and error is "stopped".
std::optional<MpcdiContent> ReadMpcdi(std::span<const std::uint8_t> archive,
                                      const MpcdiImportOptions& options, std::string& error,
                                      const MpcdiSteps& steps = {});

struct MpcdiChannelFit {
    std::string region;
    int channel = 0;
    WarpFitResult fit;
    std::optional<EdgeZones> zones; // from the region's alpha map, when it has one
};

struct MpcdiImport {
    Project project; // the base with the imported channels replaced
    std::array<bool, ChannelCount> imported{};
    std::vector<MpcdiChannelFit> fits; // in channel order
    std::vector<std::string> warnings;
    // The steps stopped the fitting part-way: not every region is in.
    bool stopped = false;
};

// Fits every region onto its channel of `base`: the warp record becomes the
// fit, the edge widths and shifts come from the alpha map (left as in base
// without one); everything else stays as base has it. `steps` hears after each
// channel fitted.
MpcdiImport FitMpcdi(const MpcdiContent& content, const MpcdiImportOptions& options,
                     const Project& base, const MpcdiSteps& steps = {});

// The same import over another base: the project as it is when the import is
// applied, which may have changed while the fits ran.
Project RebaseMpcdi(const MpcdiImport& import, const Project& base);

// "CH1=0,B=2": region ids to channels 0..3; nothing with error set when malformed.
std::optional<std::map<std::string, int>> ParseRegionMap(const std::string& text,
                                                         std::string& error);

} // namespace zevir
