// DIR/captures/ of an offline alignment: each capture opened once, checked
// on the open file, decoded to grey, and each channel's captures decoded
// together and let go before the next channel's are read.
#pragma once

#include <QSize>

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "align/AlignSolver.h"
#include "cli/AlignManifest.h"
#include "cli/CommandResult.h"
#include "cli/UserFile.h"

namespace zevir::cli {

class CaptureFolder {
  public:
    // The most camera pixels a capture may hold (7680x5200, 6000x6000). A
    // channel's captures are held together while it is decoded, so this
    // bounds what a solve needs: about 35 captures of it at most.
    static constexpr qint64 MaxPixels = 40'000'000;

    // `output`: the file the solve writes, when it exists; no capture may be it.
    CaptureFolder(std::string dir, std::string outputName,
                  std::optional<UserFile::Identity> output);

    // Decodes the captures of `channel` the manifest lists, in its order.
    // On failure the result says why in one line that names the capture.
    CommandResult Decode(const AlignManifest& manifest, int channel,
                         align::DecodedCaptures& decoded);

    // The size of every capture read so far; empty before the first.
    cv::Size camera() const { return camera_; }

  private:
    CommandResult Read(int channel, const std::string& file, cv::Mat& grey);

    std::string dir_;
    std::string outputName_;
    std::optional<UserFile::Identity> output_;
    cv::Size camera_;
};

} // namespace zevir::cli
