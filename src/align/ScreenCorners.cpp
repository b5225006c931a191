#include "align/ScreenCorners.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <opencv2/calib3d.hpp>

namespace zevir::align {

namespace {

cv::Point2d Apply(const cv::Matx33d& h, cv::Point2d p)
{
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    return {(h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2)) / w,
            (h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2)) / w};
}

} // namespace

std::string CheckCorners(const Corners& corners, cv::Size image)
{
    // Written out whole, however many digits the numbers have.
    const auto number = [](double v) {
        const int n = std::snprintf(nullptr, 0, "%.1f", v);
        std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        std::snprintf(text.data(), text.size() + 1, "%.1f", v);
        return text;
    };
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d& c = corners[static_cast<std::size_t>(i)];
        if (!(c.x >= 0 && c.y >= 0 && c.x <= image.width - 1 && c.y <= image.height - 1))
            return "screen corner " + std::to_string(i + 1) + " (" + number(c.x) + ", " +
                   number(c.y) + ") lies outside the " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " camera image";
    }
    const auto tooSmall = [&](double area) {
        return "the screen covers " + number(area) + " camera pixels, fewer than the " +
               std::to_string(static_cast<int>(MinScreenPixels)) + " an alignment needs";
    };
    // Before the turns: corners a pixel apart are too close to tell which way they go.
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const cv::Point2d& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    if ((right - left) * (bottom - top) < MinScreenPixels)
        return tooSmall((right - left) * (bottom - top));
    // Clockwise in image coordinates (y down): every turn has a positive cross product.
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a = corners[static_cast<std::size_t>(i)];
        const cv::Point2d b = corners[static_cast<std::size_t>((i + 1) % 4)];
        const cv::Point2d c = corners[static_cast<std::size_t>((i + 2) % 4)];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (!(cross > 1.0))
            return "the screen corners do not go clockwise from the top left around a "
                   "convex screen";
    }
    // A convex screen's area; a thin one lies in a large enough box.
    double area = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = corners[i], b = corners[(i + 1) % 4];
        area += (a.x * b.y - b.x * a.y) / 2.0;
    }
    if (area < MinScreenPixels)
        return tooSmall(area);
    return {};
}

Corners LargestRectangle(const cv::Mat& mask)
{
    // Per row, the run of set pixels above each column; the largest
    // rectangle under that histogram, by a stack.
    std::vector<int> height(static_cast<std::size_t>(mask.cols) + 1, 0);
    long best = 0;
    cv::Rect found;
    std::vector<int> stack;
    for (int y = 0; y < mask.rows; ++y) {
        const auto* row = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            height[static_cast<std::size_t>(x)] =
                row[x] ? height[static_cast<std::size_t>(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= mask.cols; ++x) {
            const int h = height[static_cast<std::size_t>(x)];
            while (!stack.empty() && height[static_cast<std::size_t>(stack.back())] >= h) {
                const int top = height[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(top) * (x - left);
                if (area > best) {
                    best = area;
                    found = cv::Rect(left, y - top + 1, x - left, top);
                }
            }
            stack.push_back(x);
        }
    }
    const double l = found.x, t = found.y;
    const double r = found.x + found.width - 1, b = found.y + found.height - 1;
    return {cv::Point2d(l, t), cv::Point2d(r, t), cv::Point2d(r, b), cv::Point2d(l, b)};
}

ScreenCorners::ScreenCorners(const Corners& corners)
    : corners_(corners)
{
    const std::vector<cv::Point2d> from(corners.begin(), corners.end());
    const std::vector<cv::Point2d> to = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const cv::Mat h = cv::findHomography(from, to, 0);
    toScreen_ = h.empty() ? cv::Matx33d::eye() : cv::Matx33d(h);
    toCamera_ = toScreen_.inv();
}

cv::Point2d ScreenCorners::CameraToScreen(cv::Point2d camera) const
{
    return Apply(toScreen_, camera);
}

cv::Point2d ScreenCorners::ScreenToCamera(cv::Point2d screen) const
{
    return Apply(toCamera_, screen);
}

} // namespace zevir::align
