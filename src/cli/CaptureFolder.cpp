#include "cli/CaptureFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <utility>
#include <vector>

#include "align/PatternSet.h"

namespace zevir::cli {

namespace {

constexpr const char* CapturesDir = "captures";

// The largest decoded image of a capture within MaxPixels: 16-bit RGBA, in MiB.
constexpr int DecodeMiB = static_cast<int>(CaptureFolder::MaxPixels * 8 / (1024 * 1024) + 1);
// A file larger than the decoded image it may hold, with room for its other
// chunks, is no capture.
constexpr qint64 MaxFileBytes = CaptureFolder::MaxPixels * 8 + 16 * 1024 * 1024;

std::string Name(int channel)
{
    return "CH " + std::to_string(channel + 1);
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

CommandResult Failure(int status, const std::string& message)
{
    return {status, message, {}, {}};
}

cv::Mat ToGrey(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat out(grey.height(), grey.width(), CV_8UC1);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(out.ptr(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
    return out;
}

} // namespace

CaptureFolder::CaptureFolder(std::string dir, std::string outputName,
                             std::optional<UserFile::Identity> output)
    : dir_(std::move(dir))
    , outputName_(std::move(outputName))
    , output_(output)
{
}

CommandResult CaptureFolder::Decode(const AlignManifest& manifest, int channel,
                                    align::DecodedCaptures& decoded)
{
    const align::PatternSet patterns(manifest.input);
    align::ChannelCaptures captures;
    captures.input = manifest.input;
    captures.output = manifest.input;
    for (const ManifestFrame& f : manifest.frames) {
        if (f.channel != channel)
            continue;
        const int index = static_cast<int>(captures.frames.size());
        if (index >= patterns.FrameCount() || patterns.FrameName(index) != f.frame)
            return Failure(ExitFailure, "manifest.json: frame " + f.file + " is not the frame " +
                                            Name(channel) + " shows at that place");
        cv::Mat grey;
        if (CommandResult read = Read(channel, f.file, grey); read.status != ExitOk)
            return read;
        captures.frames.push_back(std::move(grey));
    }
    if (static_cast<int>(captures.frames.size()) != patterns.FrameCount())
        return Failure(ExitFailure, Name(channel) + ": the manifest lists " +
                                        std::to_string(captures.frames.size()) + " of its " +
                                        std::to_string(patterns.FrameCount()) + " frames");
    decoded = align::DecodeCaptures(captures, Name(channel));
    if (!decoded.decode.ok())
        return Failure(ExitFailure, decoded.decode.error);
    return {};
}

CommandResult CaptureFolder::Read(int channel, const std::string& file, cv::Mat& grey)
{
    const std::string shown = std::string(CapturesDir) + "/" + file;
    const std::string path = dir_ + "/" + shown;
    const std::string capture = Name(channel) + ": the capture " + shown;
    QFile in;
    std::string error;
    UserFile::Identity identity;
    if (!QFileInfo::exists(QFile::decodeName(path.c_str())))
        return Failure(ExitFailure, capture + " is missing");
    if (!UserFile::OpenRegular(path, MaxFileBytes, in, error, &identity))
        return Failure(ExitFailure, Name(channel) + ": " + error);
    if (output_ && identity == *output_)
        return Failure(ExitUsage, "--out " + outputName_ + " is the input file " + path);

    // The size from the header first: nothing is decoded beyond the limit
    // or of another size than the captures before it.
    QImageReader reader(&in);
    const QSize size = reader.size();
    if (!size.isValid())
        return Failure(ExitFailure, capture + " is not a readable image");
    if (qint64(size.width()) * size.height() > MaxPixels)
        return Failure(ExitFailure, capture + " holds " + SizeText(size.width(), size.height()) +
                                        " pixels, more than the " +
                                        std::to_string(MaxPixels / 1'000'000) +
                                        " megapixels a capture may hold");
    if (!camera_.empty() && cv::Size(size.width(), size.height()) != camera_)
        return Failure(ExitFailure, capture + " is " + SizeText(size.width(), size.height()) +
                                        " where the captures before it are " +
                                        SizeText(camera_.width, camera_.height));
    reader.setAllocationLimit(DecodeMiB);
    const QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return Failure(ExitFailure, capture + " is not a readable image");
    grey = ToGrey(image);
    camera_ = grey.size();
    return {};
}

} // namespace zevir::cli
