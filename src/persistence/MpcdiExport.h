// Exporting channels as one MPCDI file (profile 2d, one buffer, one region
// per channel): each region's warp file holds the channel's mesh tables as
// `zevir2-cli mesh --format pfm` writes them, its alpha map is drawn from
// the edge blend zones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "persistence/ProjectFile.h"

namespace zevir {

// Region ids and member names of channel ch (0..3): "CH1", "CH1_warp.pfm",
// "CH1_alpha.png".
std::string MpcdiRegionId(int ch);

// Told after each channel's members are made: `done` of `total` channels.
// Returning false stops the export there.
using MpcdiExportSteps = std::function<bool(int done, int total)>;

// The archive of the chosen channels of a project, or nothing with one line
// in error ("CH 2: arithmetic fault: ..."). A chosen channel without a
// resolution is left out; none left is an error. Stopped by `steps`, it
// gives nothing with error "stopped".
std::optional<std::vector<std::uint8_t>> ExportMpcdi(const Project& project,
                                                     const std::array<bool, ChannelCount>& channels,
                                                     std::string& error,
                                                     const MpcdiExportSteps& steps = {});

// The channels a file names: every one with an output resolution.
std::array<bool, ChannelCount> ChannelsWithResolution(const Project& project);

} // namespace zevir
