#include "persistence/MpcdiExport.h"

#include <QBuffer>
#include <QImage>

#include <cstring>

#include "persistence/AlphaRamp.h"
#include "persistence/MeshExport.h"
#include "persistence/MeshFormat.h"
#include "persistence/MpcdiDocument.h"
#include "persistence/SettingFile.h"
#include "persistence/ZipArchive.h"

namespace zevir {

namespace {

std::int32_t Value(const ProjectChannel& ch, const char* name)
{
    for (std::size_t i = 0; i < ProjectValueFields.size(); ++i)
        if (std::strcmp(ProjectValueFields[i].name, name) == 0)
            return ch.values[i];
    return 0;
}

EdgeZones ZonesOf(const ProjectChannel& ch)
{
    EdgeZones z;
    const char* widths[4] = {"EdgeLeft", "EdgeRight", "EdgeTop", "EdgeBottom"};
    const char* shifts[4] = {"EdgeLeftShift", "EdgeRightShift", "EdgeTopShift", "EdgeBottomShift"};
    for (std::size_t side = 0; side < 4; ++side) {
        z.width[side] = Value(ch, widths[side]);
        z.shift[side] = Value(ch, shifts[side]);
    }
    return z;
}

std::vector<std::uint8_t> Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

} // namespace

std::string MpcdiRegionId(int ch)
{
    return "CH" + std::to_string(ch + 1);
}

std::array<bool, ChannelCount> ChannelsWithResolution(const Project& project)
{
    std::array<bool, ChannelCount> out{};
    for (std::size_t ch = 0; ch < out.size(); ++ch)
        out[ch] =
            project.channels[ch].warp.OutputWidth > 0 && project.channels[ch].warp.OutputHeight > 0;
    return out;
}

std::optional<std::vector<std::uint8_t>> ExportMpcdi(const Project& project,
                                                     const std::array<bool, ChannelCount>& channels,
                                                     std::string& error,
                                                     const MpcdiExportSteps& steps)
{
    const std::vector<std::uint8_t> image = WarpSettingImage(project);
    const std::array<bool, ChannelCount> present = ChannelsWithResolution(project);
    int total = 0;
    for (std::size_t c = 0; c < present.size(); ++c)
        total += channels[c] && present[c] ? 1 : 0;
    auto proceed = [&](int done) {
        if (!steps || steps(done, total))
            return true;
        error = "stopped";
        return false;
    };
    if (!proceed(0))
        return std::nullopt;
    MpcdiDocument doc;
    std::vector<ZipMember> members;
    members.push_back({MpcdiXmlName, {}});
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        if (!channels[c] || !present[c])
            continue;
        const std::string name = "CH " + std::to_string(ch + 1) + ": ";
        // The tables exactly as Load Setting computes them for the box.
        const MeshExportResult mesh = ComputeMeshForChannel(image, ch);
        if (!mesh.ok()) {
            error = name + mesh.error;
            return std::nullopt;
        }
        MpcdiRegion region;
        region.id = MpcdiRegionId(ch);
        region.width = mesh.outputWidth;
        region.height = mesh.outputHeight;
        region.warpPath = region.id + "_warp.pfm";
        region.alphaPath = region.id + "_alpha.png";
        region.gridMode = project.channels[c].warp.GridMode;
        if (doc.regions.empty()) {
            doc.bufferWidth = region.width;
            doc.bufferHeight = region.height;
        }
        members.push_back({region.warpPath, MeshPfm(mesh)});
        members.push_back({region.alphaPath, Png(DrawAlphaMap(ZonesOf(project.channels[c]),
                                                              region.width, region.height))});
        doc.regions.push_back(region);
        if (!proceed(static_cast<int>(doc.regions.size())))
            return std::nullopt;
    }
    if (doc.regions.empty()) {
        error = "no channel has an output resolution to export";
        return std::nullopt;
    }
    const QByteArray xml = WriteMpcdiXml(doc);
    members.front().bytes.assign(xml.begin(), xml.end());
    return WriteZip(members, error);
}

} // namespace zevir
