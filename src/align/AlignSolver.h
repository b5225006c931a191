// Camera alignment from captures to warps: decodes every channel, places the
// screen, fits where each projector's pixels land, chooses the content
// rectangles and blends, and fits each channel's control points to the map
// that puts its content where it belongs.
#pragma once

#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "align/ChannelDecoder.h"
#include "align/ChannelLayout.h"
#include "align/ScreenCorners.h"
#include "model/ToolState.h"
#include "protocol/Codes.h"
#include "warp/WarpFit.h"

namespace zevir::align {

struct ChannelCaptures {
    QSize input;  // resolution of the patterns the channel was shown
    QSize output; // the channel's output resolution
    // In the order of PatternSet(input); empty: the channel is not aligned.
    std::vector<cv::Mat> frames;
};

struct AlignOptions {
    GridMode mode = GridMode::Grid17x17;
    // The screen in the camera image; without it the largest rectangle
    // inside the light of all channels.
    std::optional<Corners> corners;
    // How far a channel's target leans towards where a neighbour fitted
    // before it really shows the content they share (0: not at all).
    double seamShare = 0.5;
};

struct SeamReport {
    int neighbour = -1;
    double mean = 0.0, max = 0.0; // output pixels of this channel
};

struct ChannelAlignment {
    bool aligned = false;
    int validPixels = 0;
    cv::Rect2d content;         // screen coordinates, 0..1
    std::array<int, 4> blend{}; // by Side
    double modelRms = 0.0;      // of the projector model, output pixels
    WarpFitResult fit;
    MeshTable meshX, meshY; // what the fitted points give
    std::vector<SeamReport> seams;
};

struct AlignResult {
    std::string error; // one line; empty when every channel was aligned
    std::vector<std::string> warnings;
    Corners corners{};
    std::array<ChannelAlignment, LayoutChannels> channels;
    bool ok() const { return error.empty(); }
};

AlignResult SolveAlignment(const std::array<ChannelCaptures, LayoutChannels>& captures,
                           const AlignOptions& options = {});

// One channel's captures decoded, without the frames: a caller that reads
// its captures from files keeps no more than one channel's frames at once.
struct DecodedCaptures {
    QSize input, output;
    bool present = false; // false: the channel is not aligned
    ChannelDecode decode;
};

// Decodes the captures of the channel `channel` names ("CH 2" in messages).
DecodedCaptures DecodeCaptures(const ChannelCaptures& captures, const std::string& channel);

// SolveAlignment on channels decoded beforehand, every one from captures of
// `camera` pixels.
AlignResult SolveDecoded(const std::array<DecodedCaptures, LayoutChannels>& channels,
                         cv::Size camera, const AlignOptions& options = {});

// Puts every aligned channel's warp and blend widths into `state` (its
// resolution, mode, points, tables); the other channels stay as they are.
void ApplyAlignment(ToolState& state, const AlignResult& result);

} // namespace zevir::align
