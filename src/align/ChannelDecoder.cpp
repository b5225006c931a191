#include "align/ChannelDecoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

namespace zevir::align {

namespace {

// A capture pair disagrees with white and black where its sum is further
// than this share of the contrast from theirs: light adds up, so a stripe
// and its inverse together always give what white and black give.
constexpr double PairTolerance = 0.3;
// More than this share of lit pixels disagreeing: the pair was not taken of
// this channel's stripes on this picture of the screen.
constexpr double PairMismatchLimit = 0.04;

double Percentile(const cv::Mat& values, const cv::Mat& mask, double share)
{
    std::vector<float> v;
    v.reserve(static_cast<std::size_t>(cv::countNonZero(mask)));
    for (int y = 0; y < values.rows; ++y) {
        const auto* row = values.ptr<float>(y);
        const auto* m = mask.ptr<uchar>(y);
        for (int x = 0; x < values.cols; ++x)
            if (m[x])
                v.push_back(row[x]);
    }
    if (v.empty())
        return 0.0;
    const auto k = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Per block, the sum of the midpoints between its two edges along each
// camera row (across) and column (down) where both edges were found.
struct MidSum {
    double sum = 0.0;
    int lines = 0;
};
struct BlockMidpoints {
    std::vector<MidSum> across, down;
};

// The sign of stripe pair `plane` (the stripe minus its inverse) at a pixel.
inline int StripeDifference(const std::vector<cv::Mat>& frames, int plane, int x, int y)
{
    const auto f = static_cast<std::size_t>(2 + 2 * plane);
    return int(frames[f].at<uchar>(y, x)) - int(frames[f + 1].at<uchar>(y, x));
}

// Where, between pixels `a` and `b` of a line (a before b, at most a few
// pixels apart), the stripe pair `plane` changes sign, in the line's
// coordinate: the last sign change, found between neighbouring pixels and
// placed linearly between them. Empty when it does not change sign.
std::optional<double> Crossing(const std::vector<cv::Mat>& frames, int plane, cv::Point a,
                               cv::Point step, int pixels)
{
    int before = StripeDifference(frames, plane, a.x, a.y);
    std::optional<double> at;
    for (int i = 1; i <= pixels; ++i) {
        const cv::Point p = a + i * step;
        const int now = StripeDifference(frames, plane, p.x, p.y);
        if ((before > 0) != (now > 0) && before != now)
            at = i - 1 + double(before) / double(before - now);
        before = now;
    }
    return at;
}

// The stripe plane that tells blocks `a` and `b` apart along one axis (of
// the planes from..to-1): the one whose sign differs between two pixels
// decoded to them; empty unless exactly one does.
std::optional<int> TellingPlane(const std::vector<cv::Mat>& frames, int from, int to, cv::Point pa,
                                cv::Point pb)
{
    std::optional<int> found;
    for (int plane = from; plane < to; ++plane) {
        const bool sa = StripeDifference(frames, plane, pa.x, pa.y) > 0;
        const bool sb = StripeDifference(frames, plane, pb.x, pb.y) > 0;
        if (sa != sb) {
            if (found)
                return std::nullopt;
            found = plane;
        }
    }
    return found;
}

// Blur and the camera's pixel grid move the centre of a block's pixels by up
// to a quarter of a camera pixel, alike over many neighbouring blocks; the
// block's edges, where a stripe and its inverse cross, are found to a small
// fraction of a pixel. Along every camera row (and column), each run of
// pixels of one block between pixels of the blocks on either side gives
// the midpoint of its two edges.
BlockMidpoints FindMidpoints(const std::vector<cv::Mat>& frames, const PatternSet& patterns,
                             const cv::Mat& blockOf)
{
    const int cols = patterns.columnBlocks(), rows = patterns.rowBlocks();
    const int planes = (static_cast<int>(frames.size()) - 2) / 2;
    BlockMidpoints out;
    out.across.resize(static_cast<std::size_t>(cols * rows));
    out.down.resize(out.across.size());
    // Pixels between two blocks that could not be decoded.
    constexpr int MaxGap = 2;
    auto scan = [&](bool acrossRows) {
        const int lines = acrossRows ? blockOf.rows : blockOf.cols;
        const int length = acrossRows ? blockOf.cols : blockOf.rows;
        const cv::Point step = acrossRows ? cv::Point(1, 0) : cv::Point(0, 1);
        const int axis = acrossRows ? 0 : 1;
        const int from = acrossRows ? 0 : patterns.columnBits();
        const int to = acrossRows ? patterns.columnBits() : planes;
        auto& sums = acrossRows ? out.across : out.down;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) { return acrossRows ? cv::Point(i, line) : cv::Point(line, i); };
            auto block = [&](int i) { return blockOf.at<cv::Vec2i>(at(i)); };
            // The runs of one decoded block along the line, in order.
            struct Run {
                int first, last;
                cv::Vec2i block;
            };
            std::vector<Run> runs;
            for (int i = 0; i < length; ++i) {
                const cv::Vec2i b = block(i);
                if (b[0] < 0)
                    continue;
                if (!runs.empty() && runs.back().block == b && i - runs.back().last <= 1)
                    runs.back().last = i;
                else
                    runs.push_back({i, i, b});
            }
            // The edge between two runs of neighbouring blocks, in the
            // line's coordinate.
            auto edge = [&](const Run& a, const Run& b) -> std::optional<double> {
                const int gap = b.first - a.last - 1;
                if (gap > MaxGap || std::abs(a.block[axis] - b.block[axis]) != 1 ||
                    a.block[1 - axis] != b.block[1 - axis])
                    return std::nullopt;
                const auto plane = TellingPlane(frames, from, to, at(a.last), at(b.first));
                if (!plane)
                    return std::nullopt;
                const auto c = Crossing(frames, *plane, at(a.last), step, b.first - a.last);
                if (!c)
                    return std::nullopt;
                return a.last + *c;
            };
            for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
                const Run& prev = runs[r - 1];
                const Run& run = runs[r];
                const Run& next = runs[r + 1];
                if (prev.block[axis] == next.block[axis])
                    continue;
                const auto left = edge(prev, run);
                const auto right = edge(run, next);
                if (!left || !right || *right <= *left)
                    continue;
                const cv::Vec2i b = run.block;
                MidSum& m = sums[static_cast<std::size_t>(b[1] * cols + b[0])];
                m.sum += (*left + *right) / 2.0;
                ++m.lines;
            }
        }
    };
    scan(true);
    scan(false);
    return out;
}

} // namespace

ChannelDecode DecodeChannel(const PatternSet& patterns, const std::vector<cv::Mat>& frames,
                            const std::string& channel)
{
    ChannelDecode out;
    if (static_cast<int>(frames.size()) != patterns.FrameCount()) {
        out.error = channel + ": " + std::to_string(frames.size()) + " captures where " +
                    std::to_string(patterns.FrameCount()) + " frames were shown";
        return out;
    }
    const cv::Size size = frames[0].size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].type() != CV_8UC1 || frames[i].size() != size) {
            out.error = channel + ": capture \"" + patterns.FrameName(static_cast<int>(i)) +
                        "\" is not of the size or kind of the others";
            return out;
        }
    }

    cv::Mat white, black, contrast;
    frames[PatternSet::WhiteFrame].convertTo(white, CV_32F);
    frames[PatternSet::BlackFrame].convertTo(black, CV_32F);
    contrast = white - black;
    // What counts as lit is judged against the brightest part of the view,
    // so a dim photograph works as well as a bright one.
    cv::Mat everywhere(size, CV_8U, cv::Scalar(255));
    const double bright = Percentile(contrast, everywhere, 0.995);
    if (bright < 20.0) {
        out.error = channel + ": the white capture is no brighter than the black one "
                              "(the channel showed nothing, or the camera saw none of it)";
        return out;
    }
    const double threshold = std::max(12.0, 0.25 * bright);
    out.lit = contrast > threshold;
    cv::morphologyEx(out.lit, out.lit, cv::MORPH_OPEN, cv::Mat::ones(3, 3, CV_8U));
    const int litPixels = cv::countNonZero(out.lit);
    if (litPixels < MinValidPixels) {
        out.error = channel + ": only " + std::to_string(litPixels) +
                    " camera pixels are lit by the white capture (at least " +
                    std::to_string(MinValidPixels) + " are needed)";
        return out;
    }

    const cv::Mat sumWB = white + black;
    cv::Mat a, b;
    for (int frame = 2; frame + 1 < patterns.FrameCount(); frame += 2) {
        frames[static_cast<std::size_t>(frame)].convertTo(a, CV_32F);
        frames[static_cast<std::size_t>(frame + 1)].convertTo(b, CV_32F);
        const cv::Mat off = cv::abs(a + b - sumWB) > contrast * PairTolerance;
        const int wrong = cv::countNonZero(off & out.lit);
        if (wrong > PairMismatchLimit * litPixels) {
            out.error = channel + ": captures \"" + patterns.FrameName(frame) + "\" and \"" +
                        patterns.FrameName(frame + 1) +
                        "\" do not match the white and black captures (" +
                        std::to_string(100 * wrong / litPixels) +
                        " % of the lit pixels): a frame of another channel, or the camera or "
                        "the screen moved";
            return out;
        }
    }

    const auto& code = patterns.code();
    code->setWhiteThreshold(static_cast<std::size_t>(std::max(4.0, 0.08 * bright)));
    const std::vector<cv::Mat> stripes(frames.begin() + 2, frames.end());
    const int cols = patterns.columnBlocks(), rows = patterns.rowBlocks();
    std::vector<double> sumX(static_cast<std::size_t>(cols * rows)), sumY(sumX.size());
    std::vector<int> count(sumX.size());
    cv::Mat blockOf(size, CV_32SC2, cv::Scalar(-1, -1));
    for (int y = 0; y < size.height; ++y) {
        const auto* m = out.lit.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            if (!m[x])
                continue;
            cv::Point block;
            // getProjPixel returns true when the pixel cannot be decoded.
            if (code->getProjPixel(stripes, x, y, block))
                continue;
            if (block.x < 0 || block.y < 0 || block.x >= cols || block.y >= rows)
                continue;
            const auto k = static_cast<std::size_t>(block.y * cols + block.x);
            sumX[k] += x;
            sumY[k] += y;
            ++count[k];
            ++out.validPixels;
            blockOf.at<cv::Vec2i>(y, x) = {block.x, block.y};
        }
    }
    if (out.validPixels < MinValidPixels) {
        out.error = channel + ": only " + std::to_string(out.validPixels) +
                    " camera pixels could be decoded (at least " + std::to_string(MinValidPixels) +
                    " are needed)";
        return out;
    }

    const BlockMidpoints mids = FindMidpoints(frames, patterns, blockOf);

    // Only blocks seen whole: a block whose neighbours are all seen lies
    // inside the view, away from the edge of the light and of the image. A
    // block at the edge of the output has no neighbour outside it; it is
    // whole when the neighbours it has are seen and it shows about as many
    // camera pixels as the one inside it (none of it beyond the screen).
    const int minPixels = 3;
    auto pixelsOf = [&](int bx, int by) {
        return bx >= 0 && by >= 0 && bx < cols && by < rows
                   ? count[static_cast<std::size_t>(by * cols + bx)]
                   : 0;
    };
    auto seen = [&](int bx, int by) { return pixelsOf(bx, by) >= minPixels; };
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < cols; ++bx) {
            if (!seen(bx, by))
                continue;
            bool whole = true;
            for (const cv::Point d :
                 {cv::Point(-1, 0), cv::Point(1, 0), cv::Point(0, -1), cv::Point(0, 1)}) {
                const int nx = bx + d.x, ny = by + d.y;
                const bool outside = nx < 0 || ny < 0 || nx >= cols || ny >= rows;
                if (outside) {
                    // Compared with the block on the other side, inside.
                    const int inner = pixelsOf(bx - d.x, by - d.y);
                    whole = whole && 4 * pixelsOf(bx, by) >= 3 * inner;
                } else {
                    whole = whole && seen(nx, ny);
                }
            }
            if (!whole)
                continue;
            const auto k = static_cast<std::size_t>(by * cols + bx);
            const double n = count[k];
            // The centre from the block's edges where they were found on at
            // least two lines each way, else the centre of its pixels.
            const bool edged = mids.across[k].lines >= 2 && mids.down[k].lines >= 2;
            const cv::Point2d centre = edged
                                           ? cv::Point2d(mids.across[k].sum / mids.across[k].lines,
                                                         mids.down[k].sum / mids.down[k].lines)
                                           : cv::Point2d(sumX[k] / n, sumY[k] / n);
            out.matches.push_back(
                {centre, {patterns.BlockCentreX(bx), patterns.BlockCentreY(by)}, count[k]});
        }
    }
    if (static_cast<int>(out.matches.size()) < MinBlocks) {
        out.error = channel + ": only " + std::to_string(out.matches.size()) +
                    " stripe blocks were seen whole (at least " + std::to_string(MinBlocks) +
                    " are needed)";
        return out;
    }
    return out;
}

} // namespace zevir::align
