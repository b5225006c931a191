#include "cli/AlignCommand.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "align/AlignSolver.h"
#include "align/PatternSet.h"
#include "cli/AlignManifest.h"
#include "cli/CaptureFolder.h"
#include "cli/CommandLine.h"
#include "cli/UserFile.h"
#include "model/ChannelDefaults.h"
#include "persistence/ProjectFile.h"
#include "warp/GridModes.h"
#include "warp/WarpModel.h"

namespace zevir::cli {

namespace {

constexpr const char* ManifestName = "manifest.json";
constexpr const char* CapturesDir = "captures";
constexpr qint64 MaxManifestBytes = 1024 * 1024;

CommandResult Failure(const std::string& message)
{
    return {ExitFailure, message, {}, {}};
}

// WxH with each side a plain decimal of 64..8192: no sign, no wrap-around.
bool ParseSize(const std::string& text, QSize& size)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const auto w = DecimalIn(text.substr(0, x), 64, 8192);
    const auto h = DecimalIn(text.substr(x + 1), 64, 8192);
    if (!w || !h)
        return false;
    size = QSize(*w, *h);
    return true;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    if (!text.empty() && text.back() == ',')
        parts.push_back({});
    return parts;
}

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

std::string Name(int channel)
{
    return "CH " + std::to_string(channel + 1);
}

// A miss as the report gives it; a wild one in full, never cut.
std::string Pixels(double value)
{
    const int n = std::snprintf(nullptr, 0, "%.2f", value);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.2f", value);
    return text;
}

std::string FileName(int channel, int frame, const std::string& name)
{
    char index[16];
    std::snprintf(index, sizeof index, "%02d", frame);
    return "ch" + std::to_string(channel + 1) + "-" + index + "-" + name + ".png";
}

QImage ToImage(const cv::Mat& grey)
{
    QImage image(grey.cols, grey.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.rows; ++y)
        std::memcpy(image.scanLine(y), grey.ptr(y), static_cast<std::size_t>(grey.cols));
    return image;
}

CommandResult Patterns(const AlignOptions& o)
{
    const std::string& dir = o.dir;
    const QSize input = o.input;
    const std::vector<int>& channels = o.channels;
    const QString root = QString::fromLocal8Bit(dir.c_str());
    if (!QDir().mkpath(root) || !QDir(root).mkpath(CapturesDir))
        return Failure("cannot create the folder " + dir);

    const align::PatternSet patterns(input);
    AlignManifest manifest;
    manifest.input = input;
    std::vector<QByteArray> encoded;
    for (int f = 0; f < patterns.FrameCount(); ++f) {
        QBuffer buffer(&encoded.emplace_back());
        if (!buffer.open(QIODevice::WriteOnly) || !ToImage(patterns.Frame(f)).save(&buffer, "PNG"))
            return Failure("cannot make the pattern " + patterns.FrameName(f));
    }
    std::string error;
    for (int c : channels)
        for (int f = 0; f < patterns.FrameCount(); ++f) {
            const ManifestFrame frame{FileName(c, f, patterns.FrameName(f)), c,
                                      patterns.FrameName(f)};
            // A name in DIR that is a link is replaced, never written through.
            if (!UserFile::Replace(dir + "/" + frame.file, encoded[static_cast<std::size_t>(f)],
                                   error))
                return Failure(error);
            manifest.frames.push_back(frame);
        }
    if (!UserFile::Replace(dir + "/" + ManifestName, EncodeManifest(manifest), error))
        return Failure(error);
    return {};
}

std::string TextReport(const align::AlignResult& r)
{
    std::string out;
    char line[400];
    for (int c = 0; c < align::LayoutChannels; ++c) {
        const auto& ch = r.channels[static_cast<std::size_t>(c)];
        if (!ch.aligned)
            continue;
        std::snprintf(line, sizeof line,
                      "%s: %d valid camera pixels; content %.4f,%.4f to %.4f,%.4f; fit residual "
                      "%.2f px RMS, %.2f px max; blend left %d right %d top %d bottom %d\n",
                      Name(c).c_str(), ch.validPixels, ch.content.x, ch.content.y,
                      ch.content.x + ch.content.width, ch.content.y + ch.content.height,
                      ch.fit.residual.rms, ch.fit.residual.max, ch.blend[align::Left],
                      ch.blend[align::Right], ch.blend[align::Top], ch.blend[align::Bottom]);
        out += line;
        for (const auto& s : ch.seams) {
            std::snprintf(line, sizeof line, "  seam to %s: %.2f px mean, %.2f px max\n",
                          Name(s.neighbour).c_str(), s.mean, s.max);
            out += line;
        }
    }
    for (const std::string& w : r.warnings)
        out += "warning: " + w + "\n";
    return out;
}

std::string JsonReport(const align::AlignResult& r)
{
    QJsonArray channels;
    for (int c = 0; c < align::LayoutChannels; ++c) {
        const auto& ch = r.channels[static_cast<std::size_t>(c)];
        if (!ch.aligned)
            continue;
        QJsonArray seams;
        for (const auto& s : ch.seams)
            seams.append(QJsonObject{{"neighbour", s.neighbour}, {"mean", s.mean}, {"max", s.max}});
        channels.append(QJsonObject{
            {"channel", c},
            {"validPixels", ch.validPixels},
            {"content", QJsonArray{ch.content.x, ch.content.y, ch.content.x + ch.content.width,
                                   ch.content.y + ch.content.height}},
            {"residualRms", ch.fit.residual.rms},
            {"residualMax", ch.fit.residual.max},
            {"blend", QJsonObject{{"left", ch.blend[align::Left]},
                                  {"right", ch.blend[align::Right]},
                                  {"top", ch.blend[align::Top]},
                                  {"bottom", ch.blend[align::Bottom]}}},
            {"seams", seams}});
    }
    QJsonArray corners, warnings;
    for (const auto& p : r.corners)
        corners.append(QJsonArray{p.x, p.y});
    for (const std::string& w : r.warnings)
        warnings.append(QString::fromStdString(w));
    const QJsonObject root{{"screen", corners}, {"channels", channels}, {"warnings", warnings}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

CommandResult Solve(const AlignOptions& o, std::string* report)
{
    const std::string& dir = o.dir;
    const std::string& out = o.out;
    const bool json = o.json;
    align::AlignOptions options;
    options.mode = o.mode;
    if (o.screen) {
        align::Corners corners{};
        for (std::size_t k = 0; k < 8; ++k)
            (k % 2 ? corners[k / 2].y : corners[k / 2].x) = (*o.screen)[k];
        options.corners = corners;
    }
    // Nothing the solve reads may be the file it writes: that file is known
    // by what it is, so another name for an input is found too.
    const std::optional<UserFile::Identity> output = UserFile::IdentityOf(out);
    const std::string manifestPath = dir + "/" + ManifestName;
    QByteArray manifestBytes;
    std::string error;
    UserFile::Identity manifestIdentity;
    if (!UserFile::Read(manifestPath, MaxManifestBytes + 1, manifestBytes, error,
                        UserFile::Source::FileOnly, &manifestIdentity))
        return Failure(error);
    if (output && manifestIdentity == *output)
        return {ExitUsage, "--out " + out + " is the input file " + manifestPath, {}, {}};
    if (manifestBytes.size() > MaxManifestBytes)
        return Failure(manifestPath + " is too large to be a manifest");
    AlignManifest manifest;
    if (!DecodeManifest(manifestBytes, manifest, error))
        return Failure(error);

    // One channel's captures at a time: they are let go once it is decoded.
    CaptureFolder folder(dir, out, output);
    std::array<align::DecodedCaptures, align::LayoutChannels> decoded;
    for (int c = 0; c < align::LayoutChannels; ++c) {
        const bool listed = std::any_of(manifest.frames.begin(), manifest.frames.end(),
                                        [c](const ManifestFrame& f) { return f.channel == c; });
        if (!listed)
            continue;
        if (CommandResult read = folder.Decode(manifest, c, decoded[static_cast<std::size_t>(c)]);
            read.status != ExitOk)
            return read;
        // Corners the camera cannot show end it before the other channels are read.
        if (options.corners)
            if (const std::string bad = align::CheckCorners(*options.corners, folder.camera());
                !bad.empty())
                return Failure(bad);
    }
    const align::AlignResult result = align::SolveDecoded(decoded, folder.camera(), options);
    if (!result.ok())
        return Failure(result.error);
    // A fit that misses by more than the limit is no alignment, however it was reached.
    for (int c = 0; c < align::LayoutChannels; ++c) {
        const auto& ch = result.channels[static_cast<std::size_t>(c)];
        if (ch.aligned && !(ch.fit.residual.max <= o.maxError))
            return Failure(Name(c) + ": the fit misses by " + Pixels(ch.fit.residual.max) +
                           " output pixels, more than --max-error " + Pixels(o.maxError));
    }

    ToolState state;
    for (int c = 0; c < align::LayoutChannels; ++c) {
        state.CurrentChannel = c;
        InitData(state, c);
        SetOutputResolution(state, manifest.input.width(), manifest.input.height());
    }
    state.CurrentChannel = 0;
    align::ApplyAlignment(state, result);
    if (!UserFile::Write(out, EncodeProject(ProjectFromState(state)), error))
        return Failure(error);
    *report = json ? JsonReport(result) : TextReport(result);
    return {};
}

} // namespace

void DefineAlign(CommandLine& line, AlignOptions& o)
{
    line.Add(Family{"align", "Options of align patterns and align solve:",
                    "align patterns writes DIR/manifest.json and one PNG per frame (white, black, "
                    "Gray-code stripes across and down) for each channel; show each on its channel "
                    "and store the photo as DIR/captures/<the frame's file name> (PNG or JPEG, one "
                    "camera resolution for all). align solve writes the project with each "
                    "channel's warp and edge blend widths and prints per channel the valid camera "
                    "pixels, the content rectangle (0..1 across and down the screen), the fit "
                    "residual and the seam error to each neighbour in output pixels. A channel "
                    "that cannot be decoded, a screen of fewer than " +
                        std::to_string(static_cast<int>(align::MinScreenPixels)) +
                        " camera pixels or a fit that misses by more than --max-error ends it "
                        "with one line, status 1 and no project. The manifest and the captures "
                        "must be regular files; a capture holds at most " +
                        std::to_string(CaptureFolder::MaxPixels / 1'000'000) + " megapixels.\n"});
    line.Add(Command{"align",
                     "align",
                     "Camera alignment with any camera, offline.",
                     {},
                     {},
                     "align needs patterns or solve",
                     {}});
    line.Add(Command{
        "align patterns",
        "align",
        "Writes the frames to show on each channel and the manifest that lists them.",
        {
            {"--out", "DIR", "folder for manifest.json, the patterns and captures/",
             StoreText(o.dir), "align patterns needs --out DIR"},
            {"--channels",
             "LIST",
             "channels to align, e.g. 0,1,2,3 (the default)",
             [&o](const std::string& v) -> std::string {
                 o.channels.clear();
                 if (v.empty())
                     return "--channels needs at least one channel 0..3, e.g. 0,1,2,3";
                 for (const std::string& part : Split(v)) {
                     const auto c = DecimalIn(part, 0, 3);
                     if (!c || part.size() != 1)
                         return "--channels takes channels 0..3, e.g. 0,1,2,3, not " + Quoted(v);
                     if (std::find(o.channels.begin(), o.channels.end(), *c) != o.channels.end())
                         return "--channels names channel " + part + " twice";
                     o.channels.push_back(*c);
                 }
                 return {};
             },
             {}},
            {"--input",
             "WxH",
             "resolution of the picture the channels receive (1920x1080)",
             [&o](const std::string& v) -> std::string {
                 QSize size;
                 if (!ParseSize(v, size))
                     return "--input must be WxH within 64x64..8192x8192, not " + Quoted(v);
                 o.input = size;
                 return {};
             },
             {}},
        },
        {},
        {},
        {}});
    line.Add(Command{
        "align solve",
        "align",
        "Decodes the captures and writes a project with the new warps and blend widths.",
        {
            {"DIR", "", "", StoreText(o.dir), "align solve needs the folder align patterns wrote"},
            {"--out", "OUT.zevir2", "project file to write", StoreText(o.out),
             "align solve needs --out OUT.zevir2"},
            {"--screen",
             "X1,Y1,...,X4,Y4",
             "the screen's corners in camera pixels, clockwise from the top left; without it "
             "the largest rectangle inside the light of all channels",
             [&o](const std::string& v) -> std::string {
                 const auto parts = Split(v);
                 if (parts.size() != 8)
                     return "--screen takes eight numbers X1,Y1,...,X4,Y4";
                 std::array<double, 8> numbers{};
                 for (std::size_t k = 0; k < 8; ++k)
                     if (!ParseNumber(parts[k], numbers[k]))
                         return "--screen value " + Quoted(parts[k]) + " is not a number";
                 o.screen = numbers;
                 return {};
             },
             {}},
            {"--grid",
             "MODE",
             "grid mode: 2x2, 3x3, 5x3, 5x5, 9x5, 9x9 or 17x17 (the default)",
             [&o](const std::string& v) -> std::string {
                 const auto* found =
                     std::find(std::begin(GridModeCaptions), std::end(GridModeCaptions), v);
                 if (found == std::end(GridModeCaptions))
                     return "--grid takes 2x2, 3x3, 5x3, 5x5, 9x5, 9x9 or 17x17, not " + Quoted(v);
                 o.mode = static_cast<GridMode>(found - std::begin(GridModeCaptions));
                 return {};
             },
             {}},
            {"--max-error",
             "PX",
             "the largest miss in output pixels a channel's fit may have (5 by default); a fit "
             "that misses by more ends the solve without a project",
             [&o](const std::string& v) -> std::string {
                 double value = 0;
                 if (!ParseNumber(v, value) || value < 0)
                     return "--max-error takes pixels (a number from 0), not " + Quoted(v);
                 o.maxError = value;
                 return {};
             },
             {}},
            {"--json", "", "the report as JSON", SetFlag(o.json), {}},
        },
        "more than one folder",
        {},
        {}});
}

CommandResult RunAlignPatterns(const AlignOptions& o)
{
    try {
        return Patterns(o);
    } catch (const std::exception& e) {
        return Failure(std::string("align patterns: ") + e.what());
    }
}

CommandResult RunAlignSolve(const AlignOptions& o, std::string* report)
{
    try {
        return Solve(o, report);
    } catch (const std::exception& e) {
        return Failure(std::string("align solve: ") + e.what());
    }
}

} // namespace zevir::cli
