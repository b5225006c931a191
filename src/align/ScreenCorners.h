// The screen in the camera image: four corners (clockwise from the top left,
// camera pixels) and the homography from camera pixels to screen coordinates
// 0..1 across and down. Without corners from the operator, the largest
// axis-aligned rectangle inside the light of all projectors stands in.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace zevir::align {

using Corners = std::array<cv::Point2d, 4>;

// A screen smaller than this many camera pixels leaves each projector pixel
// a small fraction of a camera pixel: no fit placed from it lands anywhere near.
inline constexpr double MinScreenPixels = 10000;

// Why these corners cannot be the screen ("screen corner 3 (1400, 200) lies
// outside the 1280x720 camera image", too small, not clockwise), or an empty text.
std::string CheckCorners(const Corners& corners, cv::Size image);

// The largest axis-aligned rectangle of nonzero pixels in `mask`, as corners.
Corners LargestRectangle(const cv::Mat& mask);

class ScreenCorners {
  public:
    explicit ScreenCorners(const Corners& corners);
    const Corners& corners() const { return corners_; }
    cv::Point2d CameraToScreen(cv::Point2d camera) const;
    cv::Point2d ScreenToCamera(cv::Point2d screen) const;

  private:
    Corners corners_;
    cv::Matx33d toScreen_, toCamera_;
};

} // namespace zevir::align
