#include "persistence/MpcdiImport.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <set>

#include "persistence/PfmWarpMap.h"
#include "persistence/SettingFile.h"
#include "warp/GridModes.h"

namespace zevir {

namespace {

// Four times the widest output the tables cover.
constexpr int MaxAlphaSide = 8192;

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

std::string RegionPart(const MpcdiRegion& r)
{
    return "region " + Quoted(r.id) + ": ";
}

void SetValue(ProjectChannel& ch, const char* name, std::int32_t value)
{
    for (std::size_t i = 0; i < ProjectValueFields.size(); ++i)
        if (std::strcmp(ProjectValueFields[i].name, name) == 0)
            ch.values[i] = value;
}

// Which region goes to which channel, checked against the document.
bool AssignChannels(const MpcdiDocument& doc, const MpcdiImportOptions& options,
                    std::vector<std::pair<const MpcdiRegion*, int>>& out,
                    std::vector<std::string>& warnings, std::string& error)
{
    if (options.regionToChannel.empty()) {
        if (doc.regions.size() > static_cast<std::size_t>(ChannelCount)) {
            error = "mpcdi.xml: " + std::to_string(doc.regions.size()) +
                    " regions for 4 channels; choose them with --map REGION=CH,...";
            return false;
        }
        for (std::size_t i = 0; i < doc.regions.size(); ++i)
            out.emplace_back(&doc.regions[i], static_cast<int>(i));
        return true;
    }
    for (const auto& entry : options.regionToChannel) {
        const std::string& id = entry.first;
        if (std::none_of(doc.regions.begin(), doc.regions.end(),
                         [&](const MpcdiRegion& r) { return r.id == id; })) {
            error = "mpcdi.xml: there is no region " + Quoted(id) + " to map";
            return false;
        }
    }
    for (const MpcdiRegion& r : doc.regions) {
        const auto it = options.regionToChannel.find(r.id);
        if (it == options.regionToChannel.end()) {
            warnings.push_back(RegionPart(r) + "not mapped to a channel; left out");
            continue;
        }
        out.emplace_back(&r, it->second);
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return true;
}

bool Proceed(const MpcdiSteps& steps, int done, int total, std::string& error)
{
    if (!steps || steps(done, total))
        return true;
    error = "stopped";
    return false;
}

constexpr std::array<const char*, 4> EdgeWidthNames = {"EdgeLeft", "EdgeRight", "EdgeTop",
                                                       "EdgeBottom"};
constexpr std::array<const char*, 4> EdgeShiftNames = {"EdgeLeftShift", "EdgeRightShift",
                                                       "EdgeTopShift", "EdgeBottomShift"};

// The warp record becomes the fit; the blend zones come from the alpha map.
void PutFit(const MpcdiChannelFit& fit, ProjectChannel& ch)
{
    ch.warp.OutputWidth = fit.fit.outputWidth;
    ch.warp.OutputHeight = fit.fit.outputHeight;
    ch.warp.GridMode = static_cast<std::int32_t>(fit.fit.mode);
    ch.warp.GridOffset = fit.fit.gridOffset;
    ch.warp.CornerOffset = fit.fit.cornerOffset;
    if (!fit.zones)
        return;
    for (std::size_t side = 0; side < 4; ++side) {
        SetValue(ch, EdgeWidthNames[side], fit.zones->width[side]);
        SetValue(ch, EdgeShiftNames[side], fit.zones->shift[side]);
    }
}

} // namespace

std::optional<std::map<std::string, int>> ParseRegionMap(const std::string& text,
                                                         std::string& error)
{
    std::map<std::string, int> out;
    std::set<int> used;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const std::size_t eq = item.rfind('=');
        if (eq == std::string::npos || eq == 0 || eq + 2 != item.size() || item[eq + 1] < '0' ||
            item[eq + 1] > '3') {
            error = "--map takes REGION=CH pairs with CH 0..3, not " + Quoted(item);
            return std::nullopt;
        }
        const std::string region = item.substr(0, eq);
        const int ch = item[eq + 1] - '0';
        if (out.count(region) || used.count(ch)) {
            error = "--map names region " + Quoted(region) + " or channel " + std::to_string(ch) +
                    " twice";
            return std::nullopt;
        }
        out[region] = ch;
        used.insert(ch);
        start = end + 1;
    }
    return out;
}

std::optional<MpcdiContent> ReadMpcdi(std::span<const std::uint8_t> archive,
                                      const MpcdiImportOptions& options, std::string& error,
                                      const MpcdiSteps& steps)
{
    ZipReader zip(options.limits);
    if (!zip.Open(archive)) {
        error = "archive: " + zip.error();
        return std::nullopt;
    }
    if (!zip.Has(MpcdiXmlName)) {
        error = "archive: there is no mpcdi.xml";
        return std::nullopt;
    }
    const auto xmlBytes = zip.Read(MpcdiXmlName);
    if (!xmlBytes) {
        error = "mpcdi.xml: " + zip.error();
        return std::nullopt;
    }
    std::string why;
    auto doc = ParseMpcdiXml(QByteArray(reinterpret_cast<const char*>(xmlBytes->data()),
                                        static_cast<qsizetype>(xmlBytes->size())),
                             why);
    if (!doc) {
        error = "mpcdi.xml: " + why;
        return std::nullopt;
    }

    MpcdiContent content;
    content.document = *doc;
    if (doc->profile != "2d")
        content.warnings.push_back("profile " + doc->profile +
                                   ": only the warp files are read, their first two values as "
                                   "positions in the picture");
    std::vector<std::pair<const MpcdiRegion*, int>> assigned;
    if (!AssignChannels(content.document, options, assigned, content.warnings, error))
        return std::nullopt;

    const int total = static_cast<int>(assigned.size());
    if (!Proceed(steps, 0, total, error))
        return std::nullopt;
    for (const auto& [region, channel] : assigned) {
        const MpcdiRegion& r = *region;
        const std::string part = RegionPart(r);
        if (auto bad = ValidateChannelRecord(ChannelRecord{r.width, r.height, 0, {}, {}})) {
            error = part + "resolution " + std::to_string(r.width) + "x" +
                    std::to_string(r.height) + ": " + *bad;
            return std::nullopt;
        }
        if (r.warpPath.empty()) {
            error = part + "has no geometry warp file";
            return std::nullopt;
        }
        const std::string warpPart = part + "warp file " + Quoted(r.warpPath) + ": ";
        if (!zip.Has(r.warpPath)) {
            error = warpPart + "not in the archive";
            return std::nullopt;
        }
        const auto warpBytes = zip.Read(r.warpPath);
        if (!warpBytes) {
            error = warpPart + zip.error();
            return std::nullopt;
        }
        auto pfm = ReadPfm(*warpBytes, why);
        if (!pfm) {
            error = warpPart + why;
            return std::nullopt;
        }
        MpcdiRegionData data;
        data.region = r;
        data.channel = channel;
        data.warp = std::move(*pfm);
        if (!r.alphaPath.empty()) {
            const std::string alphaPart = part + "alpha map " + Quoted(r.alphaPath) + ": ";
            const auto alphaBytes = zip.Has(r.alphaPath) ? zip.Read(r.alphaPath) : std::nullopt;
            if (!alphaBytes) {
                error = alphaPart + (zip.Has(r.alphaPath) ? zip.error() : "not in the archive");
                return std::nullopt;
            }
            // A few bytes of PNG can claim any size: look before decoding.
            QByteArray png(reinterpret_cast<const char*>(alphaBytes->data()),
                           static_cast<qsizetype>(alphaBytes->size()));
            QBuffer buffer(&png);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            if (size.width() > MaxAlphaSide || size.height() > MaxAlphaSide) {
                error = alphaPart + std::to_string(size.width()) + " x " +
                        std::to_string(size.height()) + " pixels, more than " +
                        std::to_string(MaxAlphaSide) + " a side";
                return std::nullopt;
            }
            QImage alpha;
            if (!reader.read(&alpha) || alpha.isNull()) {
                error = alphaPart + "not a readable image";
                return std::nullopt;
            }
            MeasuredZones zones = MeasureAlphaMap(alpha, r.width, r.height);
            for (const std::string& w : zones.warnings)
                content.warnings.push_back(part + w);
            data.zones = std::move(zones);
        }
        if (!r.betaPath.empty())
            content.warnings.push_back(part + "the beta map " + Quoted(r.betaPath) +
                                       " is not used");
        content.regions.push_back(std::move(data));
        if (!Proceed(steps, static_cast<int>(content.regions.size()), total, error))
            return std::nullopt;
    }
    return content;
}

MpcdiImport FitMpcdi(const MpcdiContent& content, const MpcdiImportOptions& options,
                     const Project& base, const MpcdiSteps& steps)
{
    MpcdiImport out;
    out.project = base;
    out.warnings = content.warnings;
    const int total = static_cast<int>(content.regions.size());
    for (const MpcdiRegionData& data : content.regions) {
        const MpcdiRegion& r = data.region;
        WarpFitOptions fitOptions;
        if (options.grid)
            fitOptions.mode = *options.grid;
        else if (r.gridMode >= 0)
            fitOptions.mode = GridModeFrom(r.gridMode);
        const WarpMap map = WarpMapFromPfm(data.warp, r.width, r.height);
        MpcdiChannelFit fit;
        fit.region = r.id;
        fit.channel = data.channel;
        fit.fit = FitWarp(map, r.width, r.height, fitOptions);
        if (data.zones)
            fit.zones = data.zones->zones;

        PutFit(fit, out.project.channels[static_cast<std::size_t>(data.channel)]);
        out.imported[static_cast<std::size_t>(data.channel)] = true;
        out.fits.push_back(std::move(fit));
        if (steps && !steps(static_cast<int>(out.fits.size()), total)) {
            out.stopped = true;
            return out;
        }
    }
    return out;
}

Project RebaseMpcdi(const MpcdiImport& import, const Project& base)
{
    Project out = base;
    for (const MpcdiChannelFit& fit : import.fits)
        if (fit.channel >= 0 && fit.channel < ChannelCount)
            PutFit(fit, out.channels[static_cast<std::size_t>(fit.channel)]);
    return out;
}

} // namespace zevir
